// SPDX-License-Identifier: Apache-2.0
// Binary numbers ("bin" signed, "ubin" unsigned): big-endian integers of 1 to 8 bytes into a
// fixed number of decimal digits, with a sign character for "bin" and an optional decimal point.
#pragma once

#include <bit>
#include <cstdint>

#include "FieldWidths.h"
#include "fields/NumberText.h"

namespace qorv {

// The 8 ASCII digits of x < 10^8, most significant first in memory order. The number is split
// 4 + 4 into two 32-bit lanes, each lane 2 + 2 into 16-bit lanes, each of those 1 + 1 into bytes;
// the multipliers are exact quotients for the ranges they see (x / 100 for x < 10^4, x / 10 for
// x < 100) and no lane overflows into the next.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t x) {
  std::uint64_t lanes = (x / 10000) | (std::uint64_t{x % 10000} << 32);
  const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007FULL;
  lanes = hundreds | ((lanes - 100 * hundreds) << 16);
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000FULL;
  lanes = tens | ((lanes - 10 * tens) << 8);
  lanes |= 0x3030303030303030ULL;
  if constexpr (std::endian::native == std::endian::big) lanes = __builtin_bswap64(lanes);
  return lanes;
}

// The digits of a magnitude below 10^(8 Words) as Words words of eight ASCII digits, the most
// significant first: multiplications only, no division instruction.
template <int Words>
inline void DigitWords(std::uint64_t magnitude, std::uint64_t* words) {
  constexpr std::uint64_t E8 = 100000000;
  if constexpr (Words == 1) {
    words[0] = EightDigits(static_cast<std::uint32_t>(magnitude));
  } else if constexpr (Words == 2) {
    const std::uint64_t high = magnitude / E8;
    words[0] = EightDigits(static_cast<std::uint32_t>(high));
    words[1] = EightDigits(static_cast<std::uint32_t>(magnitude - high * E8));
  } else {
    const std::uint64_t top = magnitude / (E8 * E8);
    const std::uint64_t rest = magnitude - top * (E8 * E8);
    const std::uint64_t high = rest / E8;
    words[0] = EightDigits(static_cast<std::uint32_t>(top));
    words[1] = EightDigits(static_cast<std::uint32_t>(high));
    words[2] = EightDigits(static_cast<std::uint32_t>(rest - high * E8));
  }
}

// Words of eight digits that a binary field's digit count needs.
constexpr int DigitWordCount(int digits) { return (digits + 7) / 8; }

// Writes `value` as exactly 20 ASCII digits, zero-padded on the left, with no division per digit.
void WriteTwentyDigits(std::uint64_t value, std::uint8_t* out);

// Converts the `length` bytes (1 to 8) of `record` from `inputPos` on into `output` from
// `outputPos` on and returns the new output position. Every bit pattern is a number: no message.
int ConvertBinaryRange(const std::uint8_t* record, int length, bool isSigned, int inputPos,
                       std::uint8_t* output, int outputPos, int decimals);

}  // namespace qorv
