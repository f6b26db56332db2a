// SPDX-License-Identifier: Apache-2.0
// The bytes a field writes, by its code names: the same for every content of the field, so that
// the checks, the layout of a run and the copybook tool's map count them alike.
#pragma once

#include "CodeNames.h"
#include "Limits.h"

namespace qorv {

// Whether `decimals` asks for a point in a field that writes `digits` digits.
constexpr bool TakesPoint(int decimals, int digits) { return decimals >= 1 && decimals <= digits; }

// "pac" into "string": the sign character and 2n - 1 digits, and the point when asked for.
constexpr int PackedStringLength(int length, int decimals) {
  const int digits = 2 * length;
  return digits + (TakesPoint(decimals, digits - 1) ? 1 : 0);
}
// "pac" into "zone": the 2n - 1 digits.
constexpr int PackedZoneLength(int length) { return 2 * length - 1; }

// "zon" into "string": the sign character and one digit per byte, and the point when asked for.
constexpr int ZonedOutputLength(int length, int decimals) {
  return 1 + length + (TakesPoint(decimals, length) ? 1 : 0);
}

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

// The most bytes a conversion line writes for a field of `length` bytes: a number field its fixed
// width, a text or kanji field as many bytes as it reads, an EBCDIC field into any target but
// "jis" (and an unknown code) nothing.
constexpr int OutputWidth(TSourceCode source, TTargetCode target, int length, int decimals) {
  switch (source) {
    case TSourceCode::Pac:
    case TSourceCode::Spac:
    case TSourceCode::Upac:
      return target == TTargetCode::String ? PackedStringLength(length, decimals)
             : target == TTargetCode::Zone ? PackedZoneLength(length)
                                           : length;
    case TSourceCode::Zon:
    case TSourceCode::Uzon: return ZonedOutputLength(length, decimals);
    case TSourceCode::Bin: return BinaryOutputLength(length, true, decimals);
    case TSourceCode::Ubin: return BinaryOutputLength(length, false, decimals);
    case TSourceCode::Ebc:
    case TSourceCode::Ebck:
    case TSourceCode::Ebca: return target == TTargetCode::Jis ? length : 0;
    case TSourceCode::Unknown: return 0;
    default: return length;
  }
}

}  // namespace qorv
