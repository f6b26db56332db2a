// SPDX-License-Identifier: Apache-2.0
// Packed-decimal fields: sign and digit rules, the three output forms.
#pragma once

#include <cstdint>

#include "Engine.h"
#include "fields/NumberText.h"

namespace qorv {

// What a packed range is turned into, chosen from its target code.
enum TPackedKind : int {
  PackedToString = 1,  // "string": sign character, digits, optional decimal point
  PackedToZone = 2,    // "zone": ASCII zoned decimal, sign in the zone of the last digit
  PackedToPacked = 3,  // any other target: the packed bytes with the sign nibble set to 3 or 7
};

// The sign rules of the packed codes. "pac" keeps the instruction file's own: C and F plus, D
// minus, A, B and E invalid, and a digit in the sign place one more digit of a "string" field (an
// invalid sign for the other targets). "spac" and "upac" follow IBM's: A, C, E and F plus and B
// and D minus in the signed code; only C and F, plus, in the unsigned one. In both a digit in the
// sign place is an invalid sign, never a digit: a copybook's field keeps its 2n - 1 digits.
enum class TPackedSigns : std::uint8_t { Pac, Signed, Unsigned };

// The sign nibbles that a code takes in every target without a message, and those of them that
// are minus, one bit per nibble value.
struct TPackedSignSet {
  std::uint16_t Regular;
  std::uint16_t Minus;
};

constexpr TPackedSignSet PackedSignSetOf(TPackedSigns signs) {
  switch (signs) {
    case TPackedSigns::Signed: return {0xFC00, 0x2800};    // A to F; B and D
    case TPackedSigns::Unsigned: return {0x9000, 0x0000};  // C and F; none
    default: return {0xB000, 0x2000};                      // C, D and F; D
  }
}

constexpr bool HoldsSign(std::uint16_t set, unsigned nibble) { return ((set >> nibble) & 1u) != 0; }

// Bytes written for a field of `length` bytes; the same for every content of the field.
constexpr int PackedOutputLength(int length, int kind, int decimals) {
  return kind == PackedToString ? PackedStringLength(length, decimals)
         : kind == PackedToZone ? PackedZoneLength(length)
                                : length;
}

// Converts the `length` bytes of `record` from `inputPos` on into `output` from `outputPos` on and
// returns the new output position. Bad sign and digit nibbles are shown through the host, once
// each, in byte order, and replaced (a bad sign by positive, a bad digit by 0). The widths are
// the same under every sign rule.
int ConvertPackedRange(const std::uint8_t* record, int length, int kind, int inputPos,
                       std::uint8_t* output, int outputPos, int decimals, TRunHost& host,
                       TPackedSigns signs = TPackedSigns::Pac);

}  // namespace qorv
