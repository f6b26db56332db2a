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
// character of a signed field, from the field's first byte in an unsigned one.
int ToString(const std::uint8_t* field, int length, std::uint8_t* out, int decimals,
             TRunHost& host) {
  const unsigned high = field[length - 1] >> 4;
  const unsigned sign = field[length - 1] & 0x0F;
  const bool isUnsigned = sign <= 9;
  std::uint8_t* digits = out;
  if (!isUnsigned) *digits++ = sign == 0x0D ? 0x2D : 0x30;
  bool bad = WritePackedLeadingDigits(field, length, digits);
  digits[2 * length - 2] = PackedDigitChar(high);
  if (isUnsigned) digits[2 * length - 1] = PackedDigitChar(sign);
  const bool signInvalid = sign == 0x0A || sign == 0x0B || sign == 0x0E;
  bad |= high > 9;
  if (bad || signInvalid) [[unlikely]]
    ReportFaults(field, length, true, signInvalid, host);

  // A signed field has one digit fewer than its width; an unsigned one with as many decimals as
  // digits still takes no point.
  const int width = 2 * length;
  return InsertDecimalPoint(out, width, decimals, width - 1);
}

bool IsValidZonePackedSign(unsigned sign) { return sign == 0x0C || sign == 0x0D || sign == 0x0F; }

int ToZone(const std::uint8_t* field, int length, std::uint8_t* out, TRunHost& host) {
  const unsigned high = field[length - 1] >> 4;
  const unsigned sign = field[length - 1] & 0x0F;
  bool bad = WritePackedLeadingDigits(field, length, out);
  const bool signInvalid = !IsValidZonePackedSign(sign);
  out[2 * length - 2] = static_cast<std::uint8_t>((sign == 0x0D ? 0x70 : 0x30) + (high <= 9 ? high : 0));
  bad |= high > 9;
  if (bad || signInvalid) [[unlikely]]
    ReportFaults(field, length, true, signInvalid, host);
  return 2 * length - 1;
}

int ToPacked(const std::uint8_t* field, int length, std::uint8_t* out, TRunHost& host) {
  const unsigned high = field[length - 1] >> 4;
  const unsigned sign = field[length - 1] & 0x0F;
  std::memcpy(out, field, static_cast<std::size_t>(length - 1));
  out[length - 1] = static_cast<std::uint8_t>(high << 4 | (sign == 0x0D ? 7 : 3));
  if (!IsValidZonePackedSign(sign)) [[unlikely]]
    ReportFaults(field, length, false, true, host);
  return length;
}

}  // namespace

int ConvertPackedRange(const std::uint8_t* record, int length, int kind, int inputPos,
                       std::uint8_t* output, int outputPos, int decimals, TRunHost& host) {
  const std::uint8_t* field = record + inputPos;
  std::uint8_t* out = output + outputPos;
  if (IsBlankField(field, length)) {
    const int width = PackedOutputLength(length, kind, decimals);
    std::memset(out, 0x20, static_cast<std::size_t>(width));
    return outputPos + width;
  }
  switch (kind) {
    case PackedToString: return outputPos + ToString(field, length, out, decimals, host);
    case PackedToZone: return outputPos + ToZone(field, length, out, host);
    default: return outputPos + ToPacked(field, length, out, host);
  }
}

}  // namespace qorv
