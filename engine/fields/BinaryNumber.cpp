// SPDX-License-Identifier: Apache-2.0
// Binary numbers into decimal text: eight digits at a time by multiply-and-shift in one 64-bit
// word, the way fast integer formatters do it, so no digit costs a division or a branch.

#include "fields/BinaryNumber.h"

#include <cstring>

namespace qorv {
namespace {

// The digits of `magnitude` in as many words of eight as `digits` needs (at most three), the last
// word ending at `end`.
void WriteDigitWords(std::uint64_t magnitude, int digits, std::uint8_t* end) {
  std::uint64_t words[3];
  const int count = DigitWordCount(digits);
  switch (count) {
    case 1: DigitWords<1>(magnitude, words); break;
    case 2: DigitWords<2>(magnitude, words); break;
    default: DigitWords<3>(magnitude, words); break;
  }
  std::memcpy(end - 8 * count, words, 8 * static_cast<std::size_t>(count));
}

// The field's bytes as a big-endian number, with one load for the common widths.
std::uint64_t LoadBigEndian(const std::uint8_t* field, int bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    switch (bytes) {
      case 2: { std::uint16_t v; std::memcpy(&v, field, 2); return __builtin_bswap16(v); }
      case 4: { std::uint32_t v; std::memcpy(&v, field, 4); return __builtin_bswap32(v); }
      case 8: { std::uint64_t v; std::memcpy(&v, field, 8); return __builtin_bswap64(v); }
      default: break;
    }
  }
  std::uint64_t raw = 0;
  for (int i = 0; i < bytes; ++i) raw = raw << 8 | field[i];
  return raw;
}

}  // namespace

void WriteTwentyDigits(std::uint64_t value, std::uint8_t* out) {
  std::uint8_t text[24];
  WriteDigitWords(value, 20, text + 24);
  std::memcpy(out, text + 4, 20);
}

int ConvertBinaryRange(const std::uint8_t* record, int length, bool isSigned, int inputPos,
                       std::uint8_t* output, int outputPos, int decimals) {
  const std::uint8_t* field = record + inputPos;
  const int bytes = length < 1 ? 1 : length > MaxBinaryLength ? MaxBinaryLength : length;
  const std::uint64_t raw = LoadBigEndian(field, bytes);

  std::uint8_t* out = output + outputPos;
  std::uint8_t* digitsAt = out;
  std::uint64_t magnitude = raw;
  if (isSigned) {
    // The field's top bit carried to the top of 64 bits, then back with the sign.
    const int unused = 64 - 8 * bytes;
    const std::int64_t value = static_cast<std::int64_t>(raw << unused) >> unused;
    magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    *digitsAt++ = value < 0 ? 0x2D : 0x30;
  }
  const int digits = BinaryDigitCount(bytes, isSigned);
  // Only as many words of eight digits as the field can fill: one for up to 3 bytes.
  std::uint8_t text[24];
  WriteDigitWords(magnitude, digits, text + 24);
  const std::uint8_t* first = text + 24 - digits;
  const int signWidth = static_cast<int>(digitsAt - out);
  if (!TakesPoint(decimals, digits)) {
    MoveShort(digitsAt, first, digits);
    return outputPos + signWidth + digits;
  }
  // The digits go straight to their places on either side of the point.
  const int before = digits - decimals;
  MoveShort(digitsAt, first, before);
  digitsAt[before] = 0x2E;
  MoveShort(digitsAt + before + 1, first + before, decimals);
  return outputPos + signWidth + digits + 1;
}

}  // namespace qorv
