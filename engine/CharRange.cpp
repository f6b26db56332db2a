// The character-range converter: the range loop, with its dispatch settled once per range.

#include "CharRange.h"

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
  const TKanjiRule rule{
      static_cast<std::uint8_t>(ParseSourceCode(fromCode) == TSourceCode::Euck ? 0x7F : 0xFF),
      ParseTargetCode(toCode) == TTargetCode::Sjis};
  return ConvertKanjiPair(rule, first, second);
}

TRangeResult ConvertCharRange(const std::uint8_t* record, const TConvEntry& entry, char caseOption,
                              std::uint8_t* output, int outputPos) {
  const TSourceCode source = ParseSourceCode(entry.FromCode);
  const TTargetCode target = ParseTargetCode(entry.ToCode);
  const int start = entry.StartColumn - 1;
  const int length = entry.EndColumn - start;
  if (IsKanjiSource(source)) {
    // A kanji range into "jis" is refused by the checks; should one come here it gets the EUC
    // pair like every target but "sjis", two bytes per pair.
    const TKanjiRule rule{static_cast<std::uint8_t>(source == TSourceCode::Euck ? 0x7F : 0xFF),
                          target == TTargetCode::Sjis};
    ConvertKanjiBytes(record + start, length, output + outputPos, rule);
    return {outputPos + length, entry.EndColumn};
  }
  const TDirectTable* table = SingleByteTable(source, caseOption);
  if (table == nullptr || target != TTargetCode::Jis) return {outputPos, entry.EndColumn};
  TranslateBytes(record + start, length, output + outputPos, *table);
  return {outputPos + length, entry.EndColumn};
}

}  // namespace qorv
