// SPDX-License-Identifier: Apache-2.0
// Packed decimal into display string, zoned decimal or packed with a normalised sign.

#include "fields/PackedDecimal.h"

#include <cstring>

#include "Messages.h"
#include "fields/NumberText.h"
#include "fields/NumberFields.h"

namespace qorv {
namespace {

// The careful path, taken only for a field with a fault: the messages in byte order, and within
// the last byte the sign message before the digit message of its high nibble.
void ReportFaults(const std::uint8_t* field, int length, bool checkDigits, bool signInvalid,
                  TRunHost& host) {
  if (checkDigits) {
    for (int i = 0; i < length - 1; ++i) {
      if ((field[i] >> 4) > 9) host.ShowRunWarning(MsgPackedDigitInvalid);
      if ((field[i] & 0x0F) > 9) host.ShowRunWarning(MsgPackedDigitInvalid);
    }
  }
  if (signInvalid) host.ShowRunWarning(MsgPackedSignInvalid);
  if (checkDigits && (field[length - 1] >> 4) > 9) host.ShowRunWarning(MsgPackedDigitInvalid);
}

// The sign nibble is read first, so the digits go straight to their places: after the sign
// character of a signed field, from the field's first byte in an unsigned one (a "pac" field with
// a digit in its sign place). The sign rule is a template argument: each code's tests fold into
// constants, as they were when "pac" was the only packed code.
template <TPackedSigns Signs>
int ToString(const std::uint8_t* field, int length, std::uint8_t* out, int decimals, TRunHost& host) {
  constexpr TPackedSignSet set = PackedSignSetOf(Signs);
  const unsigned high = field[length - 1] >> 4;
  const unsigned sign = field[length - 1] & 0x0F;
  const bool isUnsigned = Signs == TPackedSigns::Pac && sign <= 9;
  std::uint8_t* digits = out;
  if (!isUnsigned) *digits++ = HoldsSign(set.Minus, sign) ? 0x2D : 0x30;
  bool bad = WritePackedLeadingDigits(field, length, digits);
  digits[2 * length - 2] = PackedDigitChar(high);
  if (isUnsigned) digits[2 * length - 1] = PackedDigitChar(sign);
  const bool signInvalid = !isUnsigned && !HoldsSign(set.Regular, sign);
  bad |= high > 9;
  if (bad || signInvalid) [[unlikely]]
    ReportFaults(field, length, true, signInvalid, host);

  // A signed field has one digit fewer than its width; an unsigned one with as many decimals as
  // digits still takes no point.
  const int width = 2 * length;
  return InsertDecimalPoint(out, width, decimals, width - 1);
}

template <TPackedSigns Signs>
int ToZone(const std::uint8_t* field, int length, std::uint8_t* out, TRunHost& host) {
  constexpr TPackedSignSet set = PackedSignSetOf(Signs);
  const unsigned high = field[length - 1] >> 4;
  const unsigned sign = field[length - 1] & 0x0F;
  bool bad = WritePackedLeadingDigits(field, length, out);
  const bool signInvalid = !HoldsSign(set.Regular, sign);
  out[2 * length - 2] =
      static_cast<std::uint8_t>((HoldsSign(set.Minus, sign) ? 0x70 : 0x30) + (high <= 9 ? high : 0));
  bad |= high > 9;
  if (bad || signInvalid) [[unlikely]]
    ReportFaults(field, length, true, signInvalid, host);
  return 2 * length - 1;
}

template <TPackedSigns Signs>
int ToPacked(const std::uint8_t* field, int length, std::uint8_t* out, TRunHost& host) {
  constexpr TPackedSignSet set = PackedSignSetOf(Signs);
  const unsigned high = field[length - 1] >> 4;
  const unsigned sign = field[length - 1] & 0x0F;
  std::memcpy(out, field, static_cast<std::size_t>(length - 1));
  out[length - 1] = static_cast<std::uint8_t>(high << 4 | (HoldsSign(set.Minus, sign) ? 7 : 3));
  if (!HoldsSign(set.Regular, sign)) [[unlikely]]
    ReportFaults(field, length, false, true, host);
  return length;
}

template <TPackedSigns Signs>
int ConvertField(const std::uint8_t* field, int length, int kind, std::uint8_t* out, int decimals, TRunHost& host) {
  switch (kind) {
    case PackedToString: return ToString<Signs>(field, length, out, decimals, host);
    case PackedToZone: return ToZone<Signs>(field, length, out, host);
    default: return ToPacked<Signs>(field, length, out, host);
  }
}

}  // namespace

int ConvertPackedRange(const std::uint8_t* record, int length, int kind, int inputPos,
                       std::uint8_t* output, int outputPos, int decimals, TRunHost& host,
                       TPackedSigns signs) {
  const std::uint8_t* field = record + inputPos;
  std::uint8_t* out = output + outputPos;
  if (IsBlankField(field, length)) {
    const int width = PackedOutputLength(length, kind, decimals);
    std::memset(out, 0x20, static_cast<std::size_t>(width));
    return outputPos + width;
  }
  switch (signs) {
    case TPackedSigns::Signed:
      return outputPos + ConvertField<TPackedSigns::Signed>(field, length, kind, out, decimals, host);
    case TPackedSigns::Unsigned:
      return outputPos + ConvertField<TPackedSigns::Unsigned>(field, length, kind, out, decimals, host);
    default: return outputPos + ConvertField<TPackedSigns::Pac>(field, length, kind, out, decimals, host);
  }
}

}  // namespace qorv
