// Pieces shared by the number fields written as text ("pac", "zon", "bin", "ubin" into "string"):
// the blank-field test and the decimal point.
#pragma once

#include <cstdint>

namespace qorv {

inline constexpr std::uint8_t EbcdicBlank = 0x40;

// A field made only of EBCDIC blanks is written as spaces. A number's first byte almost always
// ends the test.
inline bool IsBlankField(const std::uint8_t* field, int length) {
  for (int i = 0; i < length; ++i)
    if (field[i] != EbcdicBlank) return false;
  return true;
}

// Whether `decimals` asks for a point in a field that writes `digits` digits.
constexpr bool TakesPoint(int decimals, int digits) { return decimals >= 1 && decimals <= digits; }

// Puts "." before the last `decimals` of the `width` characters at `out` when the field takes a
// point (`out` has room for one more), and returns the field's new width. With as many decimals as
// digits the point follows the sign character.
inline int InsertDecimalPoint(std::uint8_t* out, int width, int decimals, int digits) {
  if (!TakesPoint(decimals, digits)) return width;
  const int point = width - decimals;
  for (int i = width; i > point; --i) out[i] = out[i - 1];
  out[point] = 0x2E;
  return width + 1;
}

}  // namespace qorv
