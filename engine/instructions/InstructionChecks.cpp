// SPDX-License-Identifier: Apache-2.0
// The instruction checks: every test runs, one message per failed test, in the order of the steps;
// then the entries are put in order of their first column and overlaps are refused.

#include <cstdint>
#include <utility>
#include <vector>

#include "CodeNames.h"
#include "Engine.h"
#include "Messages.h"
#include "instructions/OutputRecord.h"

namespace qorv {
namespace {

class TChecker {
 public:
  TChecker(TConvInstructions& instructions, TRunHost& host)
      : Instructions(instructions), Host(host) {}

  bool Run() {
    CheckRecordLength();
    About(Instructions.RecordFormatLine, nullptr);
    if (Instructions.RecordFormat == '?') Fail(MsgBadRecordFormat);
    if (Instructions.Selector.Enabled == '1') CheckSelector();
    for (int i = 0; i < Instructions.EntryCount; ++i) CheckEntry(Instructions.Entries[i]);
    SortAndFindOverlaps();
    if (!Error) CheckOutputDescriptor();
    return !Error;
  }

 private:
  // Without a line end each output record of a variable-length input goes after an RDW, whose two
  // length bytes hold 65,535: a layout of host size whose fields widen (a one-byte binary field
  // writes five bytes) could need more, and its RDW would give a wrong length.
  void CheckOutputDescriptor() {
    if (Instructions.RecordFormat == 'f' || Instructions.LineEnd != '0') return;
    About(0, nullptr);  // the layout as a whole
    if (LongestOutputRecord(Instructions) > 0xFFFF) Fail(MsgVariableOutputTooLong);
  }

  // Each message carries the line it is about: the line of the record length, of the selector,
  // or of the range being checked.
  void Fail(std::string_view message) {
    Error = true;
    TMessagePlace place;
    place.Kind = TPlaceKind::Instruction;
    place.Line = Line;
    place.Entry = Entry;
    Host.ShowPlacedMessage(message, place);
  }

  void About(std::int32_t line, const TConvEntry* entry) {
    Line = line;
    Entry = entry;
  }

  bool RecordLengthUsable() const {
    return Instructions.RecordLength >= 1 && Instructions.RecordLength <= RecordLengthLimit(Instructions);
  }

  bool InsideRecord(std::int32_t start, std::int32_t end) const {
    return start >= 1 && end <= Instructions.RecordLength;
  }

  void CheckRecordLength() {
    About(Instructions.RecordLengthLine, nullptr);
    if (Instructions.RecordLength > RecordLengthLimit(Instructions))
      Fail(Instructions.Limits == 'h' ? MsgRecordTooLongHost : MsgRecordTooLong);
    if (Instructions.RecordLength < 1) Fail(MsgRecordLengthMissing);
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  int DecodeDigit(char c) {
    const int value = HexValue(c);
    if (value < 0) Fail(MsgSelectorNotHex);
    return value < 0 ? 0 : value;
  }

  void CheckSelector() {
    TRecordSelector& selector = Instructions.Selector;
    About(Instructions.SelectorLine, nullptr);
    if (selector.KeyLength < 1) Fail(MsgSelectorStartAfterEnd);
    if (selector.KeyLength >= 1 && RecordLengthUsable() &&
        !InsideRecord(selector.StartColumn, selector.EndColumn))
      Fail(MsgSelectorOutsideRecord);

    // The key text holds at most 72 characters, so a long key stops at its end long before k
    // could leave KeyBytes.
    const std::int64_t digitCount = 2 * static_cast<std::int64_t>(selector.KeyLength);
    std::int64_t p = 0;
    int k = 0;
    while (p < digitCount - 1) {
      if (selector.KeyText[p] == '\0' || selector.KeyText[p + 1] == '\0') {
        Fail(MsgSelectorNotHex);
        break;
      }
      const int high = DecodeDigit(selector.KeyText[p]);
      const int low = DecodeDigit(selector.KeyText[p + 1]);
      selector.KeyBytes[k++] = static_cast<std::uint8_t>(high * 16 + low);
      p += 2;
    }
    selector.KeyBytes[k] = 0;
  }

  void CheckEntry(const TConvEntry& entry) {
    About(entry.Line, &entry);
    const TSourceCode source = ParseSourceCode(entry.FromCode);
    const TTargetCode target = ParseTargetCode(entry.ToCode);
    if (source == TSourceCode::Unknown) Fail(MsgBadFromCode);
    if (target == TTargetCode::Unknown) Fail(MsgBadToCode);
    if (entry.StartColumn > entry.EndColumn) Fail(MsgStartAfterEnd);

    const bool ordered = entry.StartColumn <= entry.EndColumn;
    if (ordered && RecordLengthUsable() && !InsideRecord(entry.StartColumn, entry.EndColumn))
      Fail(MsgRangeOutsideRecord);
    if ((IsKanjiSource(source) || source == TSourceCode::Ibmk) && ordered) {
      const std::int64_t length = static_cast<std::int64_t>(entry.EndColumn) - entry.StartColumn + 1;
      if (length % 2 != 0) Fail(MsgKanjiRangeOdd);
    }
    if (IsBinarySource(source) && ordered &&
        static_cast<std::int64_t>(entry.EndColumn) - entry.StartColumn + 1 > MaxBinaryLength)
      Fail(MsgBinaryRangeTooLong);
    // An unknown target already has its own message.
    const bool pairingWrong =
        (IsKanjiSource(source) && target == TTargetCode::Jis) ||
        (IsTextOnlyNumberSource(source) && target != TTargetCode::String &&
         target != TTargetCode::Unknown) ||
        (target != TTargetCode::Unknown && IsIbmHostPairingWrong(source, target)) ||
        (target != TTargetCode::Unknown && IsIbmPackedPairingWrong(source, target));
    if (pairingWrong) Fail(MsgBadCodePairing);
  }

  // An exchange sort over every pair i < j; a shared column ends the pass of that i at once.
  void SortAndFindOverlaps() {
    TConvEntry* entries = Instructions.Entries.data();
    for (int i = 0; i < Instructions.EntryCount - 1; ++i) {
      for (int j = i + 1; j < Instructions.EntryCount; ++j) {
        if (entries[i].StartColumn <= entries[j].EndColumn &&
            entries[i].EndColumn >= entries[j].StartColumn) {
          // The later of the two lines, which meets a range already given.
          const TConvEntry& later = entries[i].Line > entries[j].Line ? entries[i] : entries[j];
          About(later.Line, &later);
          Fail(MsgRangesOverlap);
          break;
        }
        if (entries[i].StartColumn > entries[j].StartColumn) std::swap(entries[i], entries[j]);
      }
    }
  }

  TConvInstructions& Instructions;
  TRunHost& Host;
  bool Error = false;
  std::int32_t Line = 0;
  const TConvEntry* Entry = nullptr;
};

}  // namespace

bool CheckInstructions(TConvInstructions& instructions, TRunHost& host) {
  return TChecker(instructions, host).Run();
}

}  // namespace qorv
