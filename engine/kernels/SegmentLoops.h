// The loops that convert one segment over a batch of records, one table of them per kernel level.
// Every level writes the same bytes as the plain loops; a number loop may write anything for a
// record it flags for the careful path, which then writes that record's numbers again.
#pragma once

#include "kernels/Segment.h"
#include "KernelLevel.h"

namespace qorv {

using TSegmentLoop = void (*)(const TSegment& segment, const TRecordBatch& batch);

struct TSegmentLoops {
  TSegmentLoop Loops[static_cast<int>(TSegmentKind::Count)];

  void Run(const TSegment& segment, const TRecordBatch& batch) const {
    Loops[static_cast<int>(segment.Kind)](segment, batch);
  }
};

// A level's loops by the kind of segment each converts, every slot named: a level's table is built
// from its slots, and a slot left empty fails the build (static_assert(IsComplete(...)) at each
// level).
struct TLoopSlots {
  TSegmentLoop Copy = nullptr;
  TSegmentLoop Translate = nullptr;
  TSegmentLoop KanjiToSjis = nullptr;
  TSegmentLoop KanjiToEuc = nullptr;
  TSegmentLoop PackedString = nullptr;
  TSegmentLoop PackedZone = nullptr;
  TSegmentLoop PackedPacked = nullptr;
  TSegmentLoop LineEnd = nullptr;
  TSegmentLoop Zoned = nullptr;
  TSegmentLoop Binary = nullptr;
  TSegmentLoop UnsignedBinary = nullptr;
  TSegmentLoop IbmKanji = nullptr;
  TSegmentLoop IbmMixed = nullptr;
};

constexpr TSegmentLoop SlotOf(const TLoopSlots& slots, TSegmentKind kind) {
  switch (kind) {
    case TSegmentKind::Copy: return slots.Copy;
    case TSegmentKind::Translate: return slots.Translate;
    case TSegmentKind::KanjiToSjis: return slots.KanjiToSjis;
    case TSegmentKind::KanjiToEuc: return slots.KanjiToEuc;
    case TSegmentKind::PackedString: return slots.PackedString;
    case TSegmentKind::PackedZone: return slots.PackedZone;
    case TSegmentKind::PackedPacked: return slots.PackedPacked;
    case TSegmentKind::LineEnd: return slots.LineEnd;
    case TSegmentKind::Zoned: return slots.Zoned;
    case TSegmentKind::Binary: return slots.Binary;
    case TSegmentKind::UnsignedBinary: return slots.UnsignedBinary;
    case TSegmentKind::IbmKanji: return slots.IbmKanji;
    case TSegmentKind::IbmMixed: return slots.IbmMixed;
    case TSegmentKind::Count: break;
  }
  return nullptr;
}

constexpr bool IsComplete(const TLoopSlots& slots) {
  for (int kind = 0; kind < static_cast<int>(TSegmentKind::Count); ++kind)
    if (SlotOf(slots, static_cast<TSegmentKind>(kind)) == nullptr) return false;
  return true;
}

constexpr TSegmentLoops MakeSegmentLoops(const TLoopSlots& slots) {
  TSegmentLoops loops{};
  for (int kind = 0; kind < static_cast<int>(TSegmentKind::Count); ++kind)
    loops.Loops[kind] = SlotOf(slots, static_cast<TSegmentKind>(kind));
  return loops;
}

namespace plain {
// The line end, a store or two per record, is the same at every level.
void LineEndLoop(const TSegment& segment, const TRecordBatch& batch);
// Binary numbers, in 64-bit arithmetic at every level.
void BinaryLoop(const TSegment& segment, const TRecordBatch& batch);
void UnsignedBinaryLoop(const TSegment& segment, const TRecordBatch& batch);
// IBM host kanji fields: a record with a pair that needs a message is flagged for the careful path.
void IbmKanjiLoop(const TSegment& segment, const TRecordBatch& batch);
void IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch);
}  // namespace plain

namespace avx2 {
// IBM host pairs by gathers, at the AVX2 and AVX-512 levels.
void IbmKanjiLoop(const TSegment& segment, const TRecordBatch& batch);
// Mixed fields 64 bytes at a time: shift codes by compares, single bytes by table rows.
void IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch);
}  // namespace avx2

namespace avx512 {
// Mixed fields 64 bytes at a time: shift codes by compares, single bytes by permutes.
void IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch);
}  // namespace avx512

// The loops of a level; a level the processor lacks must not be run.
const TSegmentLoops& SegmentLoopsFor(TKernelLevel level);

extern const TSegmentLoops PlainLoops;
extern const TSegmentLoops Avx2Loops;
extern const TSegmentLoops Avx512Loops;

}  // namespace qorv
