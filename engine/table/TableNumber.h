// A number field of the converted output ("string": a sign character, digits, a point) written
// without its padding, digit for digit and never through a binary float: "-0000008.90" gives
// "-8.90", "012345" gives "12345", "-00000" gives "-0", "-.5" gives "-0.5".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qorv {

enum class TNumberForm : std::uint8_t { Number, Blank, NotANumber };

struct TNumberText {
  TNumberForm Form;
  std::size_t Length;  // of the text written, for a Number
};

// Writes the number held in the `size` bytes at `text` to `out` (room for `size` + 2 bytes), in
// one pass that copies and checks each byte. Blank: only spaces, or nothing. NotANumber: anything
// else that is no such number.
inline TNumberText NormalisePlainNumber(const std::uint8_t* text, std::size_t size, std::uint8_t* out) {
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

// The room NormaliseNumber needs at `out` past the `size` + 2 bytes it writes.
inline constexpr std::size_t NumberSlack = 32;

// NormalisePlainNumber, for a field of up to 32 bytes without spaces around it (every number of
// a converted output record but a blank one) without a branch on its digits: each byte classed
// into bit masks, the leading zeros found in them and dropped by one move of a fixed size. `out`
// has room for `size` + 2 + NumberSlack bytes.
inline TNumberText NormaliseNumber(const std::uint8_t* text, std::size_t size, std::uint8_t* out) {
  if (size - 1 >= 32 || text[0] == ' ' || text[size - 1] == ' ') return NormalisePlainNumber(text, size, out);
  const std::uint8_t first = text[0], last = text[size - 1];
  const bool leadSign = first == '-' || first == '+';
  const bool trailSign = !leadSign && (last == '-' || last == '+');
  const bool negative = (leadSign && first == '-') || (trailSign && last == '-');
  const std::size_t from = leadSign ? 1 : 0;
  const std::size_t count = size - from - (trailSign ? 1 : 0);  // the characters after the sign
  std::uint8_t body[64];
  std::uint32_t digits = 0, zeros = 0, points = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t c = text[from + i];
    body[i] = c;
    digits |= static_cast<std::uint32_t>(static_cast<unsigned>(c - '0') <= 9u) << i;
    zeros |= static_cast<std::uint32_t>(c == '0') << i;
    points |= static_cast<std::uint32_t>(c == '.') << i;
  }
  const std::uint32_t all = count == 32 ? ~0u : (1u << count) - 1;
  // One point at most, nothing but digits besides it, and a digit at least.
  if ((digits | points) != all || (points & (points - 1)) != 0 || digits == 0)
    return {TNumberForm::NotANumber, 0};
  // A zero goes when a digit follows it.
  const std::uint32_t dropped = zeros & (digits >> 1);
  const auto lead = static_cast<std::size_t>(__builtin_ctz(~dropped));
  std::size_t length = 0;
  out[0] = '-';
  length += negative ? 1 : 0;
  if (body[lead] == '.') out[length++] = '0';  // nothing before the point
  std::memcpy(out + length, body + lead, 32);
  length += count - lead;
  if (out[length - 1] == '.') --length;  // a point with no decimal after it
  return {TNumberForm::Number, length};
}

}  // namespace qorv
