// SPDX-License-Identifier: Apache-2.0
// The character-range converter by code names: the range is planned, then converted.

#include "records/CharRange.h"

namespace qorv {

const TDirectTable* SingleByteTable(TSourceCode source, char caseOption) {
  switch (source) {
    case TSourceCode::Ebc: return &FoldedTable(0, caseOption);
    case TSourceCode::Ebck: return &FoldedTable(1, caseOption);
    case TSourceCode::Ebca: return &FoldedTable(2, caseOption);
    default: return nullptr;
  }
}

TKanjiPair ConvertKanjiPair(const char* fromCode, const char* toCode, std::uint8_t first,
                            std::uint8_t second) {
  // Both names are parsed again for each pair; ConvertKanjiBytes takes a rule settled beforehand.
  return ConvertKanjiPair(KanjiRuleOf(ParseSourceCode(fromCode), ParseTargetCode(toCode)), first,
                          second);
}

TRangeResult ConvertCharRange(const std::uint8_t* record, const TConvEntry& entry, char caseOption,
                              std::uint8_t* output, int outputPos) {
  // EndColumn serves as the next input offset: a last column counted from 1 equals the offset
  // after it, so columns 3 to 5 give 5. It is returned even when nothing was written.
  return {ConvertPlannedCharRange(PlanRange(entry, caseOption), record, output, outputPos),
          entry.EndColumn};
}

}  // namespace qorv
