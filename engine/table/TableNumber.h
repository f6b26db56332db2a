// SPDX-License-Identifier: Apache-2.0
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

// Writes the number held in the `size` bytes at `text` to `out` (room for `size` + 2 bytes), in
// one pass that copies and checks each byte. Blank: only spaces, or nothing. NotANumber: anything
// else that is no such number.
inline TNumberText NormaliseNumber(const std::uint8_t* text, std::size_t size, std::uint8_t* out) {
  const std::uint8_t* p = text;
  const std::uint8_t* end = text + size;
  // A number of the converted output has no spaces around it but when it is blank.
  if (size == 0 || *p == ' ' || end[-1] == ' ') {
    while (p < end && *p == ' ') ++p;
    while (end > p && end[-1] == ' ') --end;
    if (p == end) return {TNumberForm::Blank, 0};
  }
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p++ == '-';
  } else if (end[-1] == '-' || end[-1] == '+') {
    negative = *--end == '-';
  }
  const auto digit = [](std::uint8_t c) { return static_cast<unsigned>(c - '0') <= 9u; };
  std::size_t length = 0;
  if (negative) out[length++] = '-';
  while (end - p >= 2 && *p == '0' && digit(p[1])) ++p;
  if (p < end && *p == '.') out[length++] = '0';  // nothing before the point
  bool point = false, digits = false;
  for (; p < end; ++p) {
    const std::uint8_t c = *p;
    if (digit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return {TNumberForm::NotANumber, 0};
    }
    out[length++] = c;
  }
  if (!digits) return {TNumberForm::NotANumber, 0};
  if (out[length - 1] == '.') --length;  // a point with no decimal after it
  return {TNumberForm::Number, length};
}

}  // namespace qorv
