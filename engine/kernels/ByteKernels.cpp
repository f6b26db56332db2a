// SPDX-License-Identifier: Apache-2.0
// The character-range loops as single segments over one batch of exact bounds.

#include "kernels/ByteKernels.h"

#include "kernels/SegmentLoops.h"

namespace qorv {
namespace {

// A batch that reads nothing past its input and a segment that stores nothing past its output.
void RunExact(const TSegmentLoops& loops, TSegmentKind kind, const std::uint8_t* in,
              std::size_t length, std::size_t records, std::uint8_t* out, std::size_t outStride,
              const TDirectTable* table, std::uint8_t inputMask) {
  TSegment segment;
  segment.Kind = kind;
  // All three lengths are the same, which leaves a loop no spare output room beyond the record.
  // The narrowing to 32 bits means that length must not exceed INT32_MAX.
  segment.InLength = segment.OutLength = segment.OutRoom = static_cast<std::int32_t>(length);
  segment.Table = table;
  segment.InputMask = inputMask;
  TRecordBatch batch;
  batch.In = in;
  // Input records lie back to back, so record r starts at r * length, while outStride may leave
  // gaps between output records.
  batch.InStride = length;
  batch.Out = out;
  batch.OutStride = outStride;
  batch.Count = records;
  loops.Run(segment, batch);
}

// The level is settled on the first call and kept, so later calls all get the loops of that same
// level.
const TSegmentLoops& Active() { return SegmentLoopsFor(ActiveKernelLevel()); }

}  // namespace

// False also on a processor with vector support when QORV_KERNELS has lowered the level to plain.
bool VectorKernelsInUse() { return ActiveKernelLevel() != TKernelLevel::Plain; }

void TranslateRecords(const std::uint8_t* in, std::size_t length, std::size_t records,
                      std::uint8_t* out, std::size_t outStride, const TDirectTable& table) {
  // A mask of 0xFF clears no bit, so all 256 byte values stay distinct.
  RunExact(Active(), TSegmentKind::Translate, in, length, records, out, outStride, &table, 0xFF);
}

void TranslateBytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                    const TDirectTable& table) {
  RunExact(Active(), TSegmentKind::Translate, in, count, 1, out, count, &table, 0xFF);
}

void JisToSjisBytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                    std::uint8_t inputMask) {
  // Clearing the lowest bit drops an unpaired last byte: a count of 7 converts 6 bytes as three
  // pairs.
  RunExact(Active(), TSegmentKind::KanjiToSjis, in, count & ~std::size_t{1}, 1, out, count, nullptr,
           inputMask);
}

void TranslateBytesPlain(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                         const TDirectTable& table) {
  // Naming PlainLoops directly bypasses Active(), so neither the processor nor QORV_KERNELS
  // changes which loops run here.
  RunExact(PlainLoops, TSegmentKind::Translate, in, count, 1, out, count, &table, 0xFF);
}

void JisToSjisBytesPlain(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                         std::uint8_t inputMask) {
  RunExact(PlainLoops, TSegmentKind::KanjiToSjis, in, count & ~std::size_t{1}, 1, out, count,
           nullptr, inputMask);
}

}  // namespace qorv
