// SPDX-License-Identifier: Apache-2.0
// The regular number field, one at a time: a packed field with a sign its code takes without a
// message (C, D or F for "pac") and every digit 0 to 9, a zoned field of digits (or blanks) with a
// sign zone. These bodies write a regular field and say whether it was one; every other field (a
// fault, a blank field, an unsigned "pac" one) is left to the careful path, which shows its
// messages.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "fields/BinaryNumber.h"
#include "fields/NumberText.h"
#include "fields/PackedDecimal.h"  // TPackedSignSet

namespace qorv {

constexpr std::uint8_t PackedDigitChar(unsigned nibble) {
  return static_cast<std::uint8_t>(nibble <= 9 ? 0x30 + nibble : 0x30);
}

// Both nibbles of a byte as display digits, a bad nibble written as "0", and whether either is
// bad: a regular field costs two loads per byte and no test per nibble.
struct TDigitPair {
  std::uint8_t Chars[2];  // high nibble, low nibble
  bool Bad;
};

inline constexpr std::array<TDigitPair, 256> DigitPairs = [] {
  std::array<TDigitPair, 256> pairs{};
  for (unsigned b = 0; b < 256; ++b)
    pairs[b] = {{PackedDigitChar(b >> 4), PackedDigitChar(b & 0x0F)}, (b >> 4) > 9 || (b & 0x0F) > 9};
  return pairs;
}();

// Writes the digits of bytes 1 to n - 1; true when one of them is bad.
inline bool WritePackedLeadingDigits(const std::uint8_t* field, int length, std::uint8_t* out) {
  bool bad = false;
  for (int i = 0; i < length - 1; ++i) {
    const TDigitPair& pair = DigitPairs[field[i]];
    std::memcpy(out + 2 * i, pair.Chars, 2);
    bad |= pair.Bad;
  }
  return bad;
}

// "string": the sign character, 2n - 1 digits, the point before the last d characters.
inline bool PackedStringRegular(const std::uint8_t* field, int length, std::uint8_t* out,
                                int decimals, TPackedSignSet signs) {
  const unsigned high = field[length - 1] >> 4;
  const unsigned sign = field[length - 1] & 0x0F;
  if (!HoldsSign(signs.Regular, sign)) return false;
  out[0] = HoldsSign(signs.Minus, sign) ? 0x2D : 0x30;
  const bool bad = WritePackedLeadingDigits(field, length, out + 1) || high > 9;
  const int width = 2 * length;
  out[width - 1] = PackedDigitChar(high);
  InsertDecimalPoint(out, width, decimals, width - 1);
  return !bad;
}

// "zone": 2n - 1 digits, the last one in the zone 3 (positive) or 7 (negative).
inline bool PackedZoneRegular(const std::uint8_t* field, int length, std::uint8_t* out,
                              TPackedSignSet signs) {
  const unsigned high = field[length - 1] >> 4;
  const unsigned sign = field[length - 1] & 0x0F;
  if (!HoldsSign(signs.Regular, sign)) return false;
  const bool bad = WritePackedLeadingDigits(field, length, out) || high > 9;
  out[2 * length - 2] = static_cast<std::uint8_t>((HoldsSign(signs.Minus, sign) ? 0x70 : 0x30) + (high & 0x0F));
  return !bad;
}

// "pac": the bytes as they are, the sign nibble 3 (positive) or 7 (negative).
inline bool PackedPackedRegular(const std::uint8_t* field, int length, std::uint8_t* out,
                                TPackedSignSet signs) {
  const unsigned last = field[length - 1];
  const unsigned sign = last & 0x0F;
  std::memcpy(out, field, static_cast<std::size_t>(length - 1));
  out[length - 1] = static_cast<std::uint8_t>((last & 0xF0) | (HoldsSign(signs.Minus, sign) ? 7 : 3));
  return HoldsSign(signs.Regular, sign);
}

// A zoned byte before the last: F0 to F9, or a blank that reads as 0.
constexpr bool IsRegularZonedDigit(std::uint8_t byte) {
  return (byte >= 0xF0 && byte <= 0xF9) || byte == EbcdicBlank;
}

// The last byte: a sign zone A to F (B and D negative) over a digit 0 to 9.
constexpr bool IsRegularZonedLast(std::uint8_t byte) { return byte >= 0xA0 && (byte & 0x0F) <= 9; }
constexpr bool IsNegativeZone(std::uint8_t byte) { return (byte >> 4) == 0x0B || (byte >> 4) == 0x0D; }

// "zon" into "string": the sign character, the n digits, the point before the last d.
inline bool ZonedRegular(const std::uint8_t* field, int length, std::uint8_t* out, int decimals) {
  const std::uint8_t last = field[length - 1];
  bool regular = IsRegularZonedLast(last);
  out[0] = IsNegativeZone(last) ? 0x2D : 0x30;
  for (int i = 0; i < length - 1; ++i) {
    out[1 + i] = static_cast<std::uint8_t>(0x30 | (field[i] & 0x0F));  // a blank gives "0"
    regular &= IsRegularZonedDigit(field[i]);
  }
  out[length] = static_cast<std::uint8_t>(0x30 | (last & 0x0F));
  InsertDecimalPoint(out, 1 + length, decimals, length);
  return regular;
}

// A binary field of 1 to 8 bytes as its magnitude and sign, read with one 8-byte load: the caller
// has room to read past the field.
struct TBinaryValue {
  std::uint64_t Magnitude;
  bool Negative;
};

inline TBinaryValue ReadBinaryField(const std::uint8_t* field, int length, bool isSigned) {
  std::uint64_t raw;
  std::memcpy(&raw, field, 8);
  if constexpr (std::endian::native == std::endian::little) raw = __builtin_bswap64(raw);
  const int unused = 64 - 8 * length;
  if (!isSigned) return {raw >> unused, false};
  const std::int64_t value = static_cast<std::int64_t>(raw) >> unused;  // the field's sign kept
  return {value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value),
          value < 0};
}

}  // namespace qorv
