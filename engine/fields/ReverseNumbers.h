// SPDX-License-Identifier: Apache-2.0
// Number texts of a PC record back into host numbers: packed, zoned and binary, signed or not.
#pragma once

#include <cstdint>

namespace qorv {

enum class THostNumber : std::uint8_t {
  Packed,          // "pac", "spac": sign C or D
  UnsignedPacked,  // "upac": sign F
  Zoned,           // "zon": the last byte's zone C or D
  UnsignedZoned,   // "uzon": zone F
  Binary,          // "bin": two's complement, big-endian
  UnsignedBinary,  // "ubin"
};

// Why a text became the number zero.
enum class TNumberFault : std::uint8_t {
  None,
  NotANumber,      // no digits, a stray character, a second sign or point
  TooLarge,        // more digits than the host field holds, or beyond a binary field's range
  TooManyDecimals, // more digits after the point than the line's decimals
  Negative,        // a negative value for an unsigned code
  BlankBinary,     // a blank text for a binary field
};

// Writes the text `in` of `width` bytes as the host number of `length` bytes at `out`. The text is
// a decimal number: spaces around it, an optional + or -, digits, and a point with at most
// `decimals` digits after it; the value is scaled by `decimals`. A blank text is a blank field
// (EBCDIC spaces) for packed and zoned codes, as the run into the PC reads such a field. Any fault
// writes zero and is returned.
TNumberFault ReverseNumberField(const std::uint8_t* in, int width, std::uint8_t* out, int length,
                                THostNumber code, int decimals);

}  // namespace qorv
