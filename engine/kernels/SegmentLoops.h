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
static_assert(static_cast<int>(TSegmentKind::Count) == 13, "every table lists the kinds in order");
extern const TSegmentLoops Avx2Loops;
extern const TSegmentLoops Avx512Loops;

}  // namespace qorv
