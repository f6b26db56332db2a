// SPDX-License-Identifier: Apache-2.0
// The layout of a run back to the host. A field's PC width is the width that the run into the PC
// gives it, taken from that run's own plan, so the two directions agree by construction.

#include "records/ReversePlan.h"

#include "CodeNames.h"
#include "instructions/ReverseChecks.h"
#include "records/RangePlan.h"

namespace qorv {
namespace {

THostNumber HostNumberOf(TSourceCode code) {
  switch (code) {
    case TSourceCode::Pac:
    case TSourceCode::Spac: return THostNumber::Packed;
    case TSourceCode::Upac: return THostNumber::UnsignedPacked;
    case TSourceCode::Zon: return THostNumber::Zoned;
    case TSourceCode::Uzon: return THostNumber::UnsignedZoned;
    case TSourceCode::Bin: return THostNumber::Binary;
    default: return THostNumber::UnsignedBinary;
  }
}

TReverseField CopyField(std::int32_t host, std::int32_t pc, std::int32_t length) {
  TReverseField field;
  field.HostStart = host;
  field.PcStart = pc;
  field.HostLength = field.PcWidth = length;
  field.PcEntry.StartColumn = pc + 1;
  field.PcEntry.EndColumn = pc + length;
  return field;
}

}  // namespace

TReverseLayout PlanReverse(const TConvInstructions& instructions) {
  TReverseLayout layout;
  layout.HostLength = instructions.RecordLength;
  std::int32_t host = 0, pc = 0;
  for (int i = 0; i < instructions.EntryCount; ++i) {
    const TConvEntry& entry = instructions.Entries[i];
    const TRangePlan forward = PlanRange(entry, '0');
    if (forward.Start > host) {
      layout.Fields.push_back(CopyField(host, pc, forward.Start - host));
      pc += forward.Start - host;
      host = forward.Start;
    }
    TReverseField field;
    field.HostStart = host;
    field.HostLength = forward.Length;
    field.PcStart = pc;
    field.PcWidth = MaxOutputLength(forward);
    const TSourceCode source = ParseSourceCode(entry.FromCode);
    if (IsSingleByteSource(source)) {
      field.Kind = TReverseKind::Text;
      field.Table = ReverseByteTable(source);
      field.Bytes = ReverseByteCodes(source);
    } else if (IsIbmMixedSource(source)) {
      field.Kind = TReverseKind::Mixed;
      field.Table = ReverseByteTable(source);
    } else if (IsReversibleNumber(source)) {
      field.Kind = TReverseKind::Number;
      field.Number = HostNumberOf(source);
      // The decimals count only where the run into the PC writes their point, which makes its
      // text one byte wider.
      TRangePlan pointless = forward;
      pointless.Decimals = 0;
      field.Decimals = MaxOutputLength(forward) > MaxOutputLength(pointless) ? entry.Decimals : 0;
    } else {
      field.Kind = TReverseKind::Kanji;
      field.Pc = ParseTargetCode(entry.ToCode) == TTargetCode::Euc ? TPcKanji::Euc : TPcKanji::Sjis;
      field.HostKanji = source == TSourceCode::Jisk   ? THostKanji::Jisk
                        : source == TSourceCode::Euck ? THostKanji::Euck
                                                      : THostKanji::Ibmk;
    }
    field.PcEntry = entry;
    field.PcEntry.StartColumn = pc + 1;
    field.PcEntry.EndColumn = pc + field.PcWidth;
    layout.Fields.push_back(field);
    host += field.HostLength;
    pc += field.PcWidth;
  }
  if (host < layout.HostLength) {
    layout.Fields.push_back(CopyField(host, pc, layout.HostLength - host));
    pc += layout.HostLength - host;
  }
  layout.PcWidth = pc;
  return layout;
}

}  // namespace qorv
