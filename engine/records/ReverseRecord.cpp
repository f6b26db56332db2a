// SPDX-License-Identifier: Apache-2.0
// The fields of one record back to the host; the messages are made only for a field with a fault.

#include "records/ReverseRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Messages.h"
#include "records/ReverseText.h"

namespace qorv {
namespace {

// Builds a host record by walking the layout's fields in order, each reading its own columns of
// the PC record and writing its own stretch of the output. The converters write the bytes and
// return a count, a cut or a fault; the helpers turn that into text and show it with the field's
// place. A fault does not end the record: the fields after it are still built.
std::string HexBytes(const std::uint8_t* bytes, int count) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string hex;
  for (int i = 0; i < count; ++i) {
    hex += Digits[bytes[i] >> 4];
    hex += Digits[bytes[i] & 0x0F];
  }
  return hex;
}

// None would also fall to the default text, so the caller tests for a fault first. BuildHostRecord
// shows BlankBinary itself, since a blank field has no value to quote.
std::string_view NumberFaultText(TNumberFault fault) {
  switch (fault) {
    case TNumberFault::NotANumber: return MsgNumberNotANumber;
    case TNumberFault::TooLarge: return MsgNumberTooLarge;
    case TNumberFault::TooManyDecimals: return MsgNumberTooManyDecimals;
    case TNumberFault::Negative: return MsgNumberNegative;
    default: return MsgNumberBlankBinary;
  }
}

// The value as written, without the spaces around it; a byte that is no printable ASCII character
// shows as "?", so the message stays UTF-8.
std::string ValueText(const std::uint8_t* text, int width) {
  // The bytes "  1A " give first 2 and last 4, so "1A". In a field of spaces first reaches the
  // width, the second loop stops at once and the text is empty.
  int first = 0, last = width;
  while (first < last && text[first] == 0x20) ++first;
  while (last > first && text[last - 1] == 0x20) --last;
  std::string value;
  for (int i = first; i < last; ++i)
    value += text[i] >= 0x20 && text[i] < 0x7F ? static_cast<char>(text[i]) : '?';
  return value;
}

// The place points into the layout and the PC record instead of copying them, so a host that keeps
// a message past the call must copy the bytes, and the layout must outlive the entry pointer.
class TFieldMessages {
 public:
  TFieldMessages(const TReverseField& field, const std::uint8_t* pc, const TPcRecordPlace& where,
                 TRunHost& host)
      : Host(host) {
    Place.Kind = TPlaceKind::Field;
    Place.Record = where.Number;
    Place.Offset = where.Offset;
    Place.Entry = &field.PcEntry;
    Place.Bytes = pc + field.PcStart;
    Place.ByteCount = static_cast<std::size_t>(field.PcWidth);
  }
  // One call per faulty byte or character: a count of 3 shows the same text and place three times.
  void Show(std::string_view text, int times = 1) {
    for (int i = 0; i < times; ++i) Host.ShowPlacedMessage(text, Place);
  }

 private:
  TRunHost& Host;
  TMessagePlace Place;
};

void ShowMixedCut(const TReverseField& field, const std::uint8_t* pc, const TMixedResult& result,
                  const TPcRecordPlace& where, TRunHost& host) {
  std::string text(MsgMixedCutBefore);
  text += std::to_string(where.Number);
  text += MsgMixedCutColumns;
  text += std::to_string(field.PcEntry.StartColumn) + "-" + std::to_string(field.PcEntry.EndColumn);
  text += MsgMixedCutCharacter;
  // CutAt counts from the field's start, so PcStart is added: with PcStart 10 and CutAt 7 the hex
  // begins at pc + 17.
  text += HexBytes(pc + field.PcStart + result.CutAt, result.CutLength);
  text += MsgMixedCutAfter;
  TFieldMessages(field, pc, where, host).Show(text);
}

}  // namespace

void BuildHostRecord(const TReverseLayout& layout, const std::uint8_t* pc, std::int32_t given,
                     std::uint8_t* out, const TPcRecordPlace& place, TRunHost& host) {
  for (const TReverseField& field : layout.Fields) {
    const std::uint8_t* in = pc + field.PcStart;
    std::uint8_t* to = out + field.HostStart;
    switch (field.Kind) {
      case TReverseKind::Copy: {
        // Only given bytes are copied; the padding behind them is PC spaces, which would be wrong
        // in a host record. With PcStart 10, PcWidth 5 and given 12, two bytes are copied and
        // three filled. A record ending before the field gives a negative difference, clamped to
        // 0, so the whole field is filled.
        const std::int32_t kept = std::clamp(given - field.PcStart, 0, field.PcWidth);
        std::memcpy(to, in, static_cast<std::size_t>(kept));
        std::memset(to + kept, EbcdicSpace, static_cast<std::size_t>(field.PcWidth - kept));
        break;
      }
      case TReverseKind::Text:
        if (const int missing = ReverseTextField(in, field.PcWidth, to, *field.Table, *field.Bytes); missing > 0)
          [[unlikely]] TFieldMessages(field, pc, place, host).Show(MsgNoHostCode, missing);
        break;
      case TReverseKind::Kanji:
        if (const int missing = ReverseKanjiField(in, field.PcWidth, to, field.Pc, field.HostKanji); missing > 0)
          [[unlikely]] TFieldMessages(field, pc, place, host).Show(MsgNoHostKanji, missing);
        break;
      case TReverseKind::Mixed: {
        const TMixedResult result = ReverseMixedField(in, field.PcWidth, to, *field.Table);
        if (result.Unmapped > 0) [[unlikely]]
          TFieldMessages(field, pc, place, host).Show(MsgNoHostCode, result.Unmapped);
        // Tested apart from the unmapped count, as one field can have both; the cut is then shown
        // last.
        if (result.CutAt >= 0) [[unlikely]]
          ShowMixedCut(field, pc, result, place, host);
        break;
      }
      case TReverseKind::Number: {
        const TNumberFault fault =
            ReverseNumberField(in, field.PcWidth, to, field.HostLength, field.Number, field.Decimals);
        if (fault == TNumberFault::BlankBinary) [[unlikely]] {
          TFieldMessages(field, pc, place, host).Show(MsgNumberBlankBinary);
        } else if (fault != TNumberFault::None) [[unlikely]] {
          std::string text(NumberFaultText(fault));
          text += ValueText(in, field.PcWidth);
          text += MsgNumberValueEnd;
          TFieldMessages(field, pc, place, host).Show(text);
        }
        break;
      }
    }
  }
}

}  // namespace qorv
