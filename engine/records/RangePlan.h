// SPDX-License-Identifier: Apache-2.0
// A checked conversion line resolved once per run into what the record loop does with it, so no
// code name is compared per record or per byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "CodeNames.h"
#include "fields/CodeTables.h"
#include "Engine.h"
#include "fields/IbmHostTables.h"
#include "fields/KanjiPair.h"
#include "fields/PackedDecimal.h"

namespace qorv {

enum class TRangeKind : std::uint8_t {
  SingleByte,  // EBCDIC into "jis" through a table
  Drop,        // EBCDIC into any other target: nothing written, columns consumed
  Kanji,       // "jisk" or "euck": pairs
  Packed,      // "pac", "spac", "upac"
  Zoned,       // "zon" into "string"
  Binary,      // "bin" or "ubin" into "string"
  IbmKanji,    // "ibmk": host pairs through a table
  IbmMixed,    // "ibm930" or "ibm939": single bytes and pairs between SO and SI
};

struct TRangePlan {
  std::int32_t Start = 0;   // 0-based index of the range's first byte
  std::int32_t Length = 0;  // bytes of the record the range consumes
  TRangeKind Kind = TRangeKind::Drop;
  const TDirectTable* Table = nullptr;  // SingleByte, IbmMixed: case rule already applied
  const TIbmKanjiTable* IbmTable = nullptr;  // IbmKanji, IbmMixed: of the target
  std::uint16_t Substitute = SjisSubstitute;  // IbmKanji, IbmMixed: for a pair without a code
  TKanjiRule Kanji{0xFF, false};
  TPackedKind PackedKind{};  // Packed
  TPackedSigns PackedSigns = TPackedSigns::Pac;  // Packed
  bool BinarySigned = false;  // Binary: "bin"
  std::int32_t Decimals = 0;  // Packed, Zoned, Binary
};

// The pair rule of a kanji range: "euck" input loses bit 7, "sjis" output takes Shift_JIS.
constexpr TKanjiRule KanjiRuleOf(TSourceCode source, TTargetCode target) {
  return {static_cast<std::uint8_t>(source == TSourceCode::Euck ? 0x7F : 0xFF),
          target == TTargetCode::Sjis};
}

// Expects an entry that passed the checks: valid names, 1 <= start <= end <= record length.
TRangePlan PlanRange(const TConvEntry& entry, char caseOption);

// The most bytes the range can write.
int MaxOutputLength(const TRangePlan& plan);

// A plan for each conversion line, in the order of the lines; returns the end column of the last
// range (0 for none): the bytes of a record that the ranges cover.
inline std::int32_t PlanRanges(const TConvInstructions& instructions, std::vector<TRangePlan>& plans) {
  plans.resize(static_cast<std::size_t>(instructions.EntryCount));
  std::int32_t layout = 0;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    plans[i] = PlanRange(instructions.Entries[i], instructions.CaseOption);
    layout = std::max(layout, instructions.Entries[i].EndColumn);
  }
  return layout;
}

}  // namespace qorv
