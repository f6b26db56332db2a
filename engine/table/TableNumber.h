// A number field of the converted output ("string": a sign character, digits, a point) written
// without its padding, digit for digit and never through a binary float: "-0000008.90" gives
// "-8.90", "012345" gives "12345", "-00000" gives "-0", "-.5" gives "-0.5".
#pragma once

#include <cstddef>
#include <cstdint>

namespace qorv {

enum class TNumberForm : std::uint8_t { Number, Blank, NotANumber };

struct TNumberText {
  TNumberForm Form;
  std::size_t Length;  // of the text written, for a Number
};

// Writes the number held in the `size` bytes at `text` to `out` (room for `size` + 2 bytes).
// Blank: only spaces, or nothing. NotANumber: anything else that is no such number.
inline TNumberText NormaliseNumber(const std::uint8_t* text, std::size_t size, std::uint8_t* out) {
  std::size_t first = 0, end = size;
  while (first < end && text[first] == ' ') ++first;
  while (end > first && text[end - 1] == ' ') --end;
  if (first == end) return {TNumberForm::Blank, 0};
  bool negative = false;
  if (text[first] == '-' || text[first] == '+') {
    negative = text[first++] == '-';
  } else if (text[end - 1] == '-' || text[end - 1] == '+') {
    negative = text[--end] == '-';
  }
  std::size_t point = end, digits = 0;
  for (std::size_t i = first; i < end; ++i) {
    if (text[i] == '.' && point == end) {
      point = i;
    } else if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else {
      return {TNumberForm::NotANumber, 0};
    }
  }
  if (digits == 0) return {TNumberForm::NotANumber, 0};
  std::size_t length = 0;
  if (negative) out[length++] = '-';
  std::size_t lead = first;
  while (lead + 1 < point && text[lead] == '0') ++lead;
  if (lead == point) out[length++] = '0';  // nothing before the point
  for (std::size_t i = lead; i < point; ++i) out[length++] = text[i];
  if (point + 1 < end) {
    for (std::size_t i = point; i < end; ++i) out[length++] = text[i];
  }
  return {TNumberForm::Number, length};
}

}  // namespace qorv
