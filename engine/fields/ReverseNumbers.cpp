// SPDX-License-Identifier: Apache-2.0
// Number texts back to the host: the text parsed once into its sign and at most a few dozen
// significant digits, then laid out in the host form.

#include "fields/ReverseNumbers.h"

#include <cstring>

namespace qorv {
namespace {

constexpr std::uint8_t Blank = 0x40;

// A parsed text: its significant digits (leading zeros dropped), scaled by the decimals. Digits
// past DigitCount are never read, so they are left unset.
struct TParsed {
  TNumberFault Fault = TNumberFault::None;
  bool Negative = false;
  bool Blank = false;
  int DigitCount = 0;
  std::uint8_t Digits[64];  // 0 to 9, most significant first
};

// One pass over the text between its spaces: a sign, digits, one point. A text of more than 64
// significant digits fits no host field.
TParsed Parse(const std::uint8_t* in, int width, int decimals) {
  TParsed parsed;
  const std::uint8_t* p = in;
  const std::uint8_t* end = in + width;
  while (p < end && *p == 0x20) ++p;
  while (end > p && end[-1] == 0x20) --end;
  if (p == end) {
    parsed.Blank = true;
    return parsed;
  }
  if (*p == '+' || *p == '-') parsed.Negative = *p++ == '-';
  int digits = 0, fraction = -1, count = 0;
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned>(*p) - '0';
    if (digit <= 9) {
      ++digits;
      fraction += fraction >= 0;
      if (count == 0 && digit == 0) continue;
      if (count == static_cast<int>(sizeof parsed.Digits)) {
        parsed.Fault = TNumberFault::TooLarge;
        return parsed;
      }
      parsed.Digits[count++] = static_cast<std::uint8_t>(digit);
    } else if (*p == '.' && fraction < 0) {
      fraction = 0;
    } else {
      parsed.Fault = TNumberFault::NotANumber;
      return parsed;
    }
  }
  if (digits == 0) {
    parsed.Fault = TNumberFault::NotANumber;
    return parsed;
  }
  fraction = fraction < 0 ? 0 : fraction;
  if (fraction > decimals) {
    parsed.Fault = TNumberFault::TooManyDecimals;
    return parsed;
  }
  // Scaled by the decimals: zeros for the places the text does not write.
  for (; fraction < decimals && count > 0; ++fraction) {
    if (count == static_cast<int>(sizeof parsed.Digits)) {
      parsed.Fault = TNumberFault::TooLarge;
      return parsed;
    }
    parsed.Digits[count++] = 0;
  }
  parsed.DigitCount = count;
  return parsed;
}

bool IsUnsigned(THostNumber code) {
  return code == THostNumber::UnsignedPacked || code == THostNumber::UnsignedZoned ||
         code == THostNumber::UnsignedBinary;
}

// The digits right-aligned in `count` places.
int DigitAt(const TParsed& parsed, int count, int place) {
  const int index = place - (count - parsed.DigitCount);
  return index < 0 ? 0 : parsed.Digits[index];
}

void WritePacked(const TParsed& parsed, std::uint8_t* out, int length, unsigned sign) {
  const int count = 2 * length - 1;
  for (int b = 0; b < length; ++b) {
    const int high = DigitAt(parsed, count, 2 * b);
    const unsigned low = b + 1 < length ? static_cast<unsigned>(DigitAt(parsed, count, 2 * b + 1)) : sign;
    out[b] = static_cast<std::uint8_t>(high << 4 | low);
  }
}

void WriteZoned(const TParsed& parsed, std::uint8_t* out, int length, unsigned zone) {
  for (int b = 0; b < length; ++b)
    out[b] = static_cast<std::uint8_t>((b + 1 < length ? 0xF0u : zone << 4) | DigitAt(parsed, length, b));
}

// The magnitude of at most 39 digits; false past that.
bool Magnitude(const TParsed& parsed, unsigned __int128& value) {
  if (parsed.DigitCount > 38) return false;
  // Up to 19 digits in 64 bits, as every value of a binary field of 8 bytes but the largest has.
  std::uint64_t low = 0;
  const int first = parsed.DigitCount > 19 ? parsed.DigitCount - 19 : 0;
  unsigned __int128 high = 0;
  for (int i = 0; i < first; ++i) high = high * 10 + parsed.Digits[i];
  for (int i = first; i < parsed.DigitCount; ++i) low = low * 10 + parsed.Digits[i];
  unsigned __int128 scale = 1;
  for (int i = first; i < parsed.DigitCount && high != 0; ++i) scale *= 10;
  value = high * scale + low;
  return true;
}

bool WriteBinary(const TParsed& parsed, std::uint8_t* out, int length, bool isSigned) {
  unsigned __int128 magnitude = 0;
  if (!Magnitude(parsed, magnitude)) return false;
  const int bits = 8 * length;
  const unsigned __int128 one = 1;
  const unsigned __int128 limit =
      isSigned ? (parsed.Negative ? one << (bits - 1) : (one << (bits - 1)) - 1) : (one << bits) - 1;
  if (magnitude > limit) return false;
  const unsigned __int128 value = parsed.Negative ? ~magnitude + 1 : magnitude;
  for (int b = length - 1, shift = 0; b >= 0; --b, shift += 8)
    out[b] = static_cast<std::uint8_t>(value >> shift);
  return true;
}

void WriteZero(std::uint8_t* out, int length, THostNumber code) {
  TParsed zero{};
  switch (code) {
    case THostNumber::Packed: WritePacked(zero, out, length, 0x0C); break;
    case THostNumber::UnsignedPacked: WritePacked(zero, out, length, 0x0F); break;
    case THostNumber::Zoned: WriteZoned(zero, out, length, 0x0C); break;
    case THostNumber::UnsignedZoned: WriteZoned(zero, out, length, 0x0F); break;
    default: std::memset(out, 0, static_cast<std::size_t>(length)); break;
  }
}

TNumberFault Write(const TParsed& parsed, std::uint8_t* out, int length, THostNumber code) {
  if (parsed.Fault != TNumberFault::None) return parsed.Fault;
  const bool isUnsigned = IsUnsigned(code);
  if (isUnsigned && parsed.Negative && parsed.DigitCount > 0) return TNumberFault::Negative;
  switch (code) {
    case THostNumber::Packed:
    case THostNumber::UnsignedPacked:
      if (parsed.DigitCount > 2 * length - 1) return TNumberFault::TooLarge;
      WritePacked(parsed, out, length, isUnsigned ? 0x0F : parsed.Negative ? 0x0D : 0x0C);
      return TNumberFault::None;
    case THostNumber::Zoned:
    case THostNumber::UnsignedZoned:
      if (parsed.DigitCount > length) return TNumberFault::TooLarge;
      WriteZoned(parsed, out, length, isUnsigned ? 0x0F : parsed.Negative ? 0x0D : 0x0C);
      return TNumberFault::None;
    default:
      return WriteBinary(parsed, out, length, code == THostNumber::Binary) ? TNumberFault::None
                                                                          : TNumberFault::TooLarge;
  }
}

// The text exactly as the run into the PC writes a packed or zoned number (its sign place "0" or
// "-", every digit, the point where the decimals put it) goes straight to its digits; any other
// text, and a negative value for an unsigned code, takes the general path. False for those.
bool WriteForwardText(const std::uint8_t* in, int width, std::uint8_t* out, int length, THostNumber code,
                      int decimals) {
  const bool packed = code == THostNumber::Packed || code == THostNumber::UnsignedPacked;
  const int count = packed ? 2 * length - 1 : length;
  std::uint8_t digits[64];
  if (count > static_cast<int>(sizeof digits) || width != 1 + count + (decimals > 0 ? 1 : 0)) return false;
  const bool negative = in[0] == '-';
  if (!negative && in[0] != '0') return false;
  if (negative && IsUnsigned(code)) return false;
  const int point = decimals > 0 ? width - 1 - decimals : -1;
  for (int k = 1, j = 0; k < width; ++k) {
    if (k == point) {
      if (in[k] != '.') return false;
      continue;
    }
    const unsigned digit = static_cast<unsigned>(in[k]) - '0';
    if (digit > 9) return false;
    digits[j++] = static_cast<std::uint8_t>(digit);
  }
  const unsigned sign = IsUnsigned(code) ? 0x0F : negative ? 0x0D : 0x0C;
  if (packed) {
    for (int b = 0; b + 1 < length; ++b) out[b] = static_cast<std::uint8_t>(digits[2 * b] << 4 | digits[2 * b + 1]);
    out[length - 1] = static_cast<std::uint8_t>(digits[count - 1] << 4 | sign);
  } else {
    for (int b = 0; b + 1 < length; ++b) out[b] = static_cast<std::uint8_t>(0xF0 | digits[b]);
    out[length - 1] = static_cast<std::uint8_t>(sign << 4 | digits[count - 1]);
  }
  return true;
}

}  // namespace

TNumberFault ReverseNumberField(const std::uint8_t* in, int width, std::uint8_t* out, int length,
                                THostNumber code, int decimals) {
  const bool binary = code == THostNumber::Binary || code == THostNumber::UnsignedBinary;
  if (!binary && WriteForwardText(in, width, out, length, code, decimals)) return TNumberFault::None;
  const TParsed parsed = Parse(in, width, decimals);
  if (parsed.Blank && !binary) {
    std::memset(out, Blank, static_cast<std::size_t>(length));
    return TNumberFault::None;
  }
  const TNumberFault fault = parsed.Blank ? TNumberFault::BlankBinary : Write(parsed, out, length, code);
  if (fault != TNumberFault::None) WriteZero(out, length, code);
  return fault;
}

}  // namespace qorv
