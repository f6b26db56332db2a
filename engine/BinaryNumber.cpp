// Binary numbers into decimal text: eight digits at a time by multiply-and-shift in one 64-bit
// word, the way fast integer formatters do it, so no digit costs a division or a branch.

#include "BinaryNumber.h"

#include <cstring>

namespace qorv {
namespace {

[[gnu::always_inline]] inline void StoreEightDigits(std::uint32_t x, std::uint8_t* out) {
  const std::uint64_t digits = EightDigits(x);
  std::memcpy(out, &digits, 8);
}

constexpr std::uint64_t E8 = 100000000;

// Writes the last `groups` groups of eight digits of `value`, the last group ending at `end`.
[[gnu::always_inline]] inline void WriteDigitGroups(std::uint64_t value, int groups,
                                                    std::uint8_t* end) {
  for (int group = 1; group <= groups; ++group, value /= E8)
    StoreEightDigits(static_cast<std::uint32_t>(value % E8), end - 8 * group);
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
  constexpr std::uint64_t E16 = E8 * E8;
  const auto top = static_cast<std::uint32_t>(value / E16);  // at most 1844
  const std::uint64_t rest = value % E16;
  std::uint8_t top8[8];
  StoreEightDigits(top, top8);
  std::memcpy(out, top8 + 4, 4);
  StoreEightDigits(static_cast<std::uint32_t>(rest / E8), out + 4);
  StoreEightDigits(static_cast<std::uint32_t>(rest % E8), out + 12);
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
  // Only as many groups of eight digits as the field can fill: one for up to 3 bytes.
  std::uint8_t text[24];
  WriteDigitGroups(magnitude, (digits + 7) / 8, text + 24);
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
