// SPDX-License-Identifier: Apache-2.0
// Zoned decimal into display text: valid digits eight at a time in one 64-bit word, one table
// load per byte otherwise, and a careful pass for the messages only when a field has a fault.

#include "fields/ZonedDecimal.h"

#include <array>
#include <cstring>

#include "Messages.h"

namespace qorv {
namespace {

// A digit byte as a display digit: F0-F9 their digit, a blank 0, anything else 0 and bad.
struct TZonedDigit {
  std::uint8_t Char;
  bool Bad;
};

constexpr std::array<TZonedDigit, 256> ZonedDigits = [] {
  std::array<TZonedDigit, 256> digits{};
  for (unsigned b = 0; b < 256; ++b) {
    const bool digit = b >= 0xF0 && b <= 0xF9;
    digits[b] = {static_cast<std::uint8_t>(digit ? 0x30 + (b & 0x0F) : 0x30),
                 !digit && b != EbcdicBlank};
  }
  return digits;
}();

enum class TZonedSign : std::uint8_t { Positive, Negative, Invalid };

// The sign by the zone (high nibble) of the last byte.
constexpr TZonedSign P = TZonedSign::Positive, N = TZonedSign::Negative, I = TZonedSign::Invalid;
// clang-format off
//                                         x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF
constexpr TZonedSign ZoneSigns[16] = {      I, I, I, I, I, I, I, I, I, I, P, N, P, N, P, P};
// clang-format on

constexpr std::uint64_t Repeat(std::uint8_t byte) { return 0x0101010101010101ULL * byte; }

// Writes the digits of `count` non-last bytes; true when one of them is bad.
bool WriteDigits(const std::uint8_t* in, int count, std::uint8_t* out) {
  int i = 0;
  bool bad = false;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, in + i, 8);
    // Every byte F0 to F9: zones all F, and no digit nibble carries when 6 is added to it.
    const std::uint64_t faults = ((word & Repeat(0xF0)) ^ Repeat(0xF0)) |
                                 (((word & Repeat(0x0F)) + Repeat(0x06)) & Repeat(0xF0));
    if (faults == 0) {
      const std::uint64_t chars = (word & Repeat(0x0F)) | Repeat(0x30);
      std::memcpy(out + i, &chars, 8);
      continue;
    }
    for (int j = i; j < i + 8; ++j) {  // blanks or faults among these eight
      out[j] = ZonedDigits[in[j]].Char;
      bad |= ZonedDigits[in[j]].Bad;
    }
  }
  for (; i < count; ++i) {
    out[i] = ZonedDigits[in[i]].Char;
    bad |= ZonedDigits[in[i]].Bad;
  }
  return bad;
}

// The careful path, taken only for a field with a fault: the messages in byte order.
void ReportFaults(const std::uint8_t* field, int length, bool signInvalid, TRunHost& host) {
  for (int i = 0; i < length - 1; ++i)
    if (ZonedDigits[field[i]].Bad) host.ShowRunWarning(MsgZonedDigitInvalid);
  if (signInvalid) host.ShowRunWarning(MsgPackedSignInvalid);
  if ((field[length - 1] & 0x0F) > 9) host.ShowRunWarning(MsgZonedDigitInvalid);
}

}  // namespace

int ConvertZonedRange(const std::uint8_t* record, int length, int inputPos, std::uint8_t* output,
                      int outputPos, int decimals, TRunHost& host) {
  const std::uint8_t* field = record + inputPos;
  std::uint8_t* out = output + outputPos;
  if (IsBlankField(field, length)) {
    const int width = ZonedOutputLength(length, decimals);
    std::memset(out, 0x20, static_cast<std::size_t>(width));
    return outputPos + width;
  }
  const std::uint8_t last = field[length - 1];
  const unsigned digit = last & 0x0F;
  // A blank last byte, as in a number padded on the right, is a positive 0.
  const TZonedSign sign = last == EbcdicBlank ? TZonedSign::Positive : ZoneSigns[last >> 4];
  out[0] = sign == TZonedSign::Negative ? 0x2D : 0x30;
  const bool bad = WriteDigits(field, length - 1, out + 1);
  out[length] = static_cast<std::uint8_t>(digit <= 9 ? 0x30 + digit : 0x30);
  const bool signInvalid = sign == TZonedSign::Invalid;
  if (bad || signInvalid || digit > 9) [[unlikely]]
    ReportFaults(field, length, signInvalid, host);
  return outputPos + InsertDecimalPoint(out, 1 + length, decimals, length);
}

}  // namespace qorv
