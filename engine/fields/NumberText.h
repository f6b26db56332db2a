// SPDX-License-Identifier: Apache-2.0
// Pieces shared by the number fields written as text ("pac", "zon", "bin", "ubin" into "string"):
// the blank-field test and the decimal point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FieldWidths.h"

namespace qorv {

inline constexpr std::uint8_t EbcdicBlank = 0x40;

// A field made only of EBCDIC blanks is written as spaces. A number's first byte almost always
// ends the test.
inline bool IsBlankField(const std::uint8_t* field, int length) {
  for (int i = 0; i < length; ++i)
    if (field[i] != EbcdicBlank) return false;
  return true;
}

// Where the point goes in a field's text of `width` characters that ends in its `digits` digits:
// before the last `decimals` of them, or -1 for none.
constexpr int PointPosition(int width, int decimals, int digits) {
  return TakesPoint(decimals, digits) ? width - decimals : -1;
}

// Copies `count` bytes (at most 32) with two fixed-size moves that may overlap, loading both before
// storing either, so `to` and `from` may overlap too: no call and no loop for a short field.
inline void MoveShort(std::uint8_t* to, const std::uint8_t* from, int count) {
  const auto n = static_cast<std::size_t>(count);
  if (n >= 16) {
    std::uint8_t head[16], tail[16];
    std::memcpy(head, from, 16);
    std::memcpy(tail, from + n - 16, 16);
    std::memcpy(to, head, 16);
    std::memcpy(to + n - 16, tail, 16);
  } else if (n >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    const std::uint8_t first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}

// Puts "." before the last `decimals` of the `width` characters at `out` when the field takes a
// point (`out` has room for one more), and returns the field's new width. With as many decimals as
// digits the point follows the sign character.
inline int InsertDecimalPoint(std::uint8_t* out, int width, int decimals, int digits) {
  const int point = PointPosition(width, decimals, digits);
  if (point < 0) return width;
  if (decimals <= 32)
    MoveShort(out + point + 1, out + point, decimals);
  else
    std::memmove(out + point + 1, out + point, static_cast<std::size_t>(decimals));
  out[point] = 0x2E;
  return width + 1;
}

}  // namespace qorv
