// SPDX-License-Identifier: Apache-2.0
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

// One slot of a level's table. It has no empty form, so a level whose slots leave one kind out
// does not compile. (A test of the pointers against nullptr at compile time is not a constant
// expression under the sanitizers.)
struct TLoopSlot {
  TSegmentLoop Loop;
  constexpr TLoopSlot(TSegmentLoop loop) : Loop(loop) {}  // NOLINT: built from a loop by name
};

// A level's loops by the kind of segment each converts, every slot named: a level's table is built
// from its slots.
struct TLoopSlots {
  TLoopSlot Copy;
  TLoopSlot Translate;
  TLoopSlot KanjiToSjis;
  TLoopSlot KanjiToEuc;
  TLoopSlot PackedString;
  TLoopSlot PackedZone;
  TLoopSlot PackedPacked;
  TLoopSlot LineEnd;
  TLoopSlot Zoned;
  TLoopSlot Binary;
  TLoopSlot UnsignedBinary;
  TLoopSlot IbmKanji;
  TLoopSlot IbmMixed;
};

constexpr TSegmentLoop SlotOf(const TLoopSlots& slots, TSegmentKind kind) {
  switch (kind) {
    case TSegmentKind::Copy: return slots.Copy.Loop;
    case TSegmentKind::Translate: return slots.Translate.Loop;
    case TSegmentKind::KanjiToSjis: return slots.KanjiToSjis.Loop;
    case TSegmentKind::KanjiToEuc: return slots.KanjiToEuc.Loop;
    case TSegmentKind::PackedString: return slots.PackedString.Loop;
    case TSegmentKind::PackedZone: return slots.PackedZone.Loop;
    case TSegmentKind::PackedPacked: return slots.PackedPacked.Loop;
    case TSegmentKind::LineEnd: return slots.LineEnd.Loop;
    case TSegmentKind::Zoned: return slots.Zoned.Loop;
    case TSegmentKind::Binary: return slots.Binary.Loop;
    case TSegmentKind::UnsignedBinary: return slots.UnsignedBinary.Loop;
    case TSegmentKind::IbmKanji: return slots.IbmKanji.Loop;
    case TSegmentKind::IbmMixed: return slots.IbmMixed.Loop;
    case TSegmentKind::Count: break;
  }
  return nullptr;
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
