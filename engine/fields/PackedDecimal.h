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

// Bytes written for a field of `length` bytes; the same for every content of the field.
constexpr int PackedOutputLength(int length, int kind, int decimals) {
  return kind == PackedToString ? PackedStringLength(length, decimals)
         : kind == PackedToZone ? PackedZoneLength(length)
                                : length;
}

// Converts the `length` bytes of `record` from `inputPos` on into `output` from `outputPos` on and
// returns the new output position. Bad sign and digit nibbles are shown through the host, once
// each, in byte order, and replaced (a bad sign by positive, a bad digit by 0).
int ConvertPackedRange(const std::uint8_t* record, int length, int kind, int inputPos,
                       std::uint8_t* output, int outputPos, int decimals, TRunHost& host);

}  // namespace qorv
