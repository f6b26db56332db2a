// Binary numbers ("bin" signed, "ubin" unsigned): big-endian integers of 1 to 8 bytes into a
// fixed number of decimal digits, with a sign character for "bin" and an optional decimal point.
#pragma once

#include <bit>
#include <cstdint>

#include "fields/NumberText.h"

namespace qorv {

inline constexpr int MaxBinaryLength = 8;

namespace detail {
constexpr int DigitsOf(unsigned long long value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}
}  // namespace detail

// Digits written for a binary field of n bytes: as many as the largest magnitude the field holds,
// 2^(8n-1) signed (so the most negative number fits) and 2^(8n) - 1 unsigned. Counted once, at
// compile time, for n = 1 to 8.
struct TBinaryDigitCounts {
  int Signed[MaxBinaryLength + 1];
  int Unsigned[MaxBinaryLength + 1];
};

inline constexpr TBinaryDigitCounts BinaryDigitCounts = [] {
  TBinaryDigitCounts counts{};
  for (int n = 1; n <= MaxBinaryLength; ++n) {
    const int bits = 8 * n;
    counts.Signed[n] = detail::DigitsOf(1ULL << (bits - 1));
    counts.Unsigned[n] = detail::DigitsOf(bits == 64 ? ~0ULL : (1ULL << bits) - 1);
  }
  return counts;
}();

constexpr int BinaryDigitCount(int length, bool isSigned) {
  const int n = length < 1 ? 1 : length > MaxBinaryLength ? MaxBinaryLength : length;
  return isSigned ? BinaryDigitCounts.Signed[n] : BinaryDigitCounts.Unsigned[n];
}

// clang-format off
//                                   n = 1  2  3   4   5   6   7   8
static_assert(BinaryDigitCount(1, true)  == 3  && BinaryDigitCount(2, true)  == 5 &&
              BinaryDigitCount(3, true)  == 7  && BinaryDigitCount(4, true)  == 10 &&
              BinaryDigitCount(5, true)  == 12 && BinaryDigitCount(6, true)  == 15 &&
              BinaryDigitCount(7, true)  == 17 && BinaryDigitCount(8, true)  == 19);
static_assert(BinaryDigitCount(1, false) == 3  && BinaryDigitCount(2, false) == 5 &&
              BinaryDigitCount(3, false) == 8  && BinaryDigitCount(4, false) == 10 &&
              BinaryDigitCount(5, false) == 13 && BinaryDigitCount(6, false) == 15 &&
              BinaryDigitCount(7, false) == 17 && BinaryDigitCount(8, false) == 20);
// clang-format on

// Bytes written for a field of `length` bytes; the same for every content of the field.
constexpr int BinaryOutputLength(int length, bool isSigned, int decimals) {
  const int digits = BinaryDigitCount(length, isSigned);
  return (isSigned ? 1 : 0) + digits + (TakesPoint(decimals, digits) ? 1 : 0);
}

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
