// SPDX-License-Identifier: Apache-2.0
// Laying out the segments of the output record.

#include "records/BlockPlan.h"

#include "fields/PackedDecimal.h"
#include "records/LineEnd.h"
#include "records/RangePlan.h"

namespace qorv {
namespace {

// Target and sign are settled here once per run, so each combination has a segment kind of its
// own. Callers filter out Drop first, since the default would turn it into a copy.
TSegmentKind SegmentKindOf(const TRangePlan& range) {
  switch (range.Kind) {
    case TRangeKind::SingleByte: return TSegmentKind::Translate;
    case TRangeKind::Kanji:
      return range.Kanji.ToSjis ? TSegmentKind::KanjiToSjis : TSegmentKind::KanjiToEuc;
    case TRangeKind::Packed:
      return range.PackedKind == PackedToString ? TSegmentKind::PackedString
             : range.PackedKind == PackedToZone ? TSegmentKind::PackedZone
                                                : TSegmentKind::PackedPacked;
    case TRangeKind::Zoned: return TSegmentKind::Zoned;
    case TRangeKind::Binary:
      return range.BinarySigned ? TSegmentKind::Binary : TSegmentKind::UnsignedBinary;
    case TRangeKind::IbmKanji: return TSegmentKind::IbmKanji;
    case TRangeKind::IbmMixed: return TSegmentKind::IbmMixed;
    default: return TSegmentKind::Copy;  // not reached: a dropped range has no segment
  }
}

}  // namespace

// Walks the entries in order: `in` is the first input byte not yet covered, `out` the next output
// byte. With a 10-byte record and one range at 2, length 3, output 5, the segments start at output
// 0, 2 and 7, and 12 bytes precede the line end.
void PlanBlocks(const TConvInstructions& instructions, TBlockPlan& plan) {
  plan = {};
  plan.RecordLength = instructions.RecordLength;
  // Each entry adds at most a gap and a field; the tail and the line end make the last two.
  plan.Segments.reserve(2 * static_cast<std::size_t>(instructions.EntryCount) + 2);
  int in = 0;
  int out = 0;
  auto add = [&](TSegment segment) {
    segment.OutOffset = out;
    out += segment.OutLength;
    plan.HasCarefulPath |= HasCarefulPath(segment.Kind);
    plan.Segments.push_back(segment);
    ++plan.SegmentCount;
  };
  // Adjacent ranges give no empty segment. The gap keeps TSegment's default kind, which therefore
  // has to be the copy.
  auto copyTo = [&](int end) {
    if (end <= in) return;
    TSegment gap;
    gap.InOffset = in;
    gap.InLength = gap.OutLength = end - in;
    add(gap);
    in = end;
  };
  for (int i = 0; i < instructions.EntryCount; ++i) {
    const TRangePlan range = PlanRange(instructions.Entries[i], instructions.CaseOption);
    copyTo(range.Start);
    // A dropped range still moves `in` past its bytes, or the next gap would copy them.
    if (range.Kind != TRangeKind::Drop) {
      TSegment segment;
      segment.Kind = SegmentKindOf(range);
      segment.InOffset = range.Start;
      segment.InLength = range.Length;
      segment.OutLength = MaxOutputLength(range);
      segment.Table = range.Table;
      segment.IbmTable = range.IbmTable;
      segment.Substitute = range.Substitute;
      segment.InputMask = range.Kanji.InputMask;
      segment.Decimals = range.Decimals;
      segment.PackedSigns = range.PackedSigns;
      add(segment);
    }
    in = range.Start + range.Length;
  }
  copyTo(instructions.RecordLength);
  TSegment lineEnd;
  lineEnd.Kind = TSegmentKind::LineEnd;
  lineEnd.InOffset = instructions.RecordLength;
  lineEnd.OutLength = LineEndBytes(LineEndOf(instructions), lineEnd.LineEnd);
  if (lineEnd.OutLength > 0) add(lineEnd);
  plan.OutputLength = out;
  // Needs the final total, hence a second pass. OutRoom reaches to the record's end, not the
  // segment's: the field at 2 of 12 gets 10.
  for (int s = 0; s < plan.SegmentCount; ++s)
    plan.Segments[s].OutRoom = out - plan.Segments[s].OutOffset;
}

}  // namespace qorv
