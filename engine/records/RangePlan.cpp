// SPDX-License-Identifier: Apache-2.0
// Resolving conversion lines by the dispatch table of the record loop.

#include "records/RangePlan.h"

#include "fields/BinaryNumber.h"
#include "records/CharRange.h"
#include "fields/PackedDecimal.h"
#include "fields/ZonedDecimal.h"

namespace qorv {

// Turns a conversion line into a plan by testing its source code family by family, the target then
// choosing the table or output form within it. Fields that a kind does not use keep their
// defaults. MaxOutputLength takes such a plan and bounds what its range can write, so a buffer can
// be sized before any record is converted.
TRangePlan PlanRange(const TConvEntry& entry, char caseOption) {
  TRangePlan plan;
  // Columns count from 1 and include both ends: columns 5 to 8 give Start 4 and Length 4.
  plan.Start = entry.StartColumn - 1;
  plan.Length = entry.EndColumn - entry.StartColumn + 1;
  const TSourceCode source = ParseSourceCode(entry.FromCode);
  const TTargetCode target = ParseTargetCode(entry.ToCode);
  if (IsPackedSource(source)) {
    plan.Kind = TRangeKind::Packed;
    plan.PackedSigns = source == TSourceCode::Spac   ? TPackedSigns::Signed
                       : source == TSourceCode::Upac ? TPackedSigns::Unsigned
                                                     : TPackedSigns::Pac;
    // Any target other than "string" or "zone" stays packed.
    plan.PackedKind = target == TTargetCode::String ? PackedToString
                      : target == TTargetCode::Zone ? PackedToZone
                                                    : PackedToPacked;
    plan.Decimals = entry.Decimals;
  } else if (IsZonedSource(source)) {
    plan.Kind = TRangeKind::Zoned;
    plan.Decimals = entry.Decimals;
  } else if (IsBinarySource(source)) {
    plan.Kind = TRangeKind::Binary;
    plan.BinarySigned = source == TSourceCode::Bin;
    plan.Decimals = entry.Decimals;
  } else if (source == TSourceCode::Ibmk || IsIbmMixedSource(source)) {
    // A mixed field has Shift_JIS pairs whatever its target (any other is refused by the checks).
    const bool euc = source == TSourceCode::Ibmk && target == TTargetCode::Euc;
    plan.Kind = source == TSourceCode::Ibmk ? TRangeKind::IbmKanji : TRangeKind::IbmMixed;
    // Since euc is false for a mixed field, it takes the Shift_JIS table and substitute here.
    plan.IbmTable = euc ? &IbmKanjiEucTable : &IbmKanjiSjisTable;
    plan.Substitute = euc ? EucSubstitute : SjisSubstitute;
    if (plan.Kind == TRangeKind::IbmMixed)
      plan.Table = &IbmSingleByteTable(source == TSourceCode::Ibm939, caseOption);
  } else if (IsKanjiSource(source)) {
    plan.Kind = TRangeKind::Kanji;
    // Into "jis" too (refused by the checks): the EUC pair, two bytes per pair.
    plan.Kanji = KanjiRuleOf(source, target);
  } else {
    // A null table is what marks the range as Drop, so a SingleByte plan has a table that the
    // converter can dereference unchecked.
    plan.Table = target == TTargetCode::Jis ? SingleByteTable(source, caseOption) : nullptr;
    plan.Kind = plan.Table != nullptr ? TRangeKind::SingleByte : TRangeKind::Drop;
  }
  return plan;
}

// Number ranges can come out longer than they went in, so their bound comes from the field's own
// length rule, with the decimals where they count.
int MaxOutputLength(const TRangePlan& plan) {
  switch (plan.Kind) {
    case TRangeKind::Drop: return 0;
    case TRangeKind::Packed: return PackedOutputLength(plan.Length, plan.PackedKind, plan.Decimals);
    case TRangeKind::Zoned: return ZonedOutputLength(plan.Length, plan.Decimals);
    case TRangeKind::Binary:
      return BinaryOutputLength(plan.Length, plan.BinarySigned, plan.Decimals);
    // Single-byte, kanji and IBM text ranges write one byte for each byte read: a 10-byte range
    // needs 10.
    default: return plan.Length;
  }
}

}  // namespace qorv
