// SPDX-License-Identifier: Apache-2.0
// The checks of a run back to the host.

#include "instructions/ReverseChecks.h"

#include "Messages.h"

namespace qorv {

// Decides from the code names alone whether a conversion line can be turned back, and reports each
// known pairing that cannot, along with a variable-length record format.
bool HasReverse(const TConvEntry& entry) {
  const TSourceCode source = ParseSourceCode(entry.FromCode);
  const TTargetCode target = ParseTargetCode(entry.ToCode);
  if (IsSingleByteSource(source)) return target == TTargetCode::Jis;
  if (IsKanjiSource(source) || source == TSourceCode::Ibmk)
    return target == TTargetCode::Sjis || target == TTargetCode::Euc;
  // Narrower than the pairs above: "ibm930" into "euc" has no reverse.
  if (IsIbmMixedSource(source)) return target == TTargetCode::Sjis;
  if (IsReversibleNumber(source)) return target == TTargetCode::String;
  return false;
}

bool CheckReverse(const TConvInstructions& instructions, TRunHost& host) {
  bool passed = true;
  TMessagePlace place;
  place.Kind = TPlaceKind::Instruction;
  // The format '?' is passed over here, since the instruction checks already report it.
  if (instructions.RecordFormat == 'r' || instructions.RecordFormat == 'b') {
    // This message comes before the loop, while `place` has no entry set; the loop reuses `place`
    // and overwrites both fields.
    place.Line = instructions.RecordFormatLine;
    host.ShowPlacedMessage(MsgNoReverseVariable, place);
    passed = false;
  }
  for (int i = 0; i < instructions.EntryCount; ++i) {
    const TConvEntry& entry = instructions.Entries[i];
    // A line with a name the checks refused already has its message.
    if (ParseSourceCode(entry.FromCode) == TSourceCode::Unknown ||
        ParseTargetCode(entry.ToCode) == TTargetCode::Unknown || HasReverse(entry))
      continue;
    place.Line = entry.Line;
    place.Entry = &entry;
    host.ShowPlacedMessage(MsgNoReverse, place);
    // The loop goes on after a failure, so one run reports every such line.
    passed = false;
  }
  return passed;
}

}  // namespace qorv
