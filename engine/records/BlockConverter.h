// SPDX-License-Identifier: Apache-2.0
// Converts batches of selected records segment by segment with the loops of one kernel level, then
// does again, record by record, the number fields of every record that a loop left to the careful
// path, collecting their messages in the order a record-by-record run shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "records/BlockPlan.h"
#include "KernelLevel.h"
#include "kernels/RecordProgram.h"
#include "kernels/SegmentLoops.h"

namespace qorv {

// One message of a number or IBM host kanji field, in twelve bytes (a chunk of faulty fields holds
// many): the number of its record counted from the first record of its chunk, which message it is,
// the segment of the field, and where the field's input bytes lie among the bytes kept with the
// events.
struct TFieldEvent {
  std::uint32_t Record;
  std::uint16_t Message;  // index into FieldMessages
  std::uint16_t Segment;  // index into the plan's Segments
  std::uint32_t BytesAt;  // the field's first byte in the kept bytes, when they are kept
};

// The messages that number and IBM host kanji fields show.
extern const std::string_view FieldMessages[5];

// The conversion line whose range a segment converts: its index among the entries, -1 for none.
std::int32_t EntryOfSegment(const TConvInstructions& instructions, const TSegment& segment);

class TBlockConverter {
 public:
  // The most records of one batch.
  static constexpr std::size_t MaxBatchRecords = 256;

  TBlockConverter(const TConvInstructions& instructions, TKernelLevel level);
  // A converter of the same plan with a scratch of its own, for another thread: no planning again,
  // and none of the planner's pages touched (a wide record's lanes run to 144 KiB).
  TBlockConverter(const TBlockConverter& other);
  TBlockConverter& operator=(const TBlockConverter&) = delete;

  const TBlockPlan& Plan() const { return BlockPlan; }

  // Converts `count` records (at most MaxBatchRecords) lying RecordLength bytes apart from `in`,
  // with BatchPad bytes readable after the last, into `out`, OutputLength bytes apart. The messages
  // of record i go to `events` under its number, `numbers[i]` or `first + i` without `numbers`,
  // counted from `chunkFirst`; with `eventBytes`, the input bytes of each field with a message
  // are appended to it, once per field, for the place of its messages.
  void Convert(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::int64_t first,
               const std::int64_t* numbers, std::int64_t chunkFirst, std::vector<TFieldEvent>& events,
               std::vector<std::uint8_t>* eventBytes = nullptr);

 private:
  TBlockPlan BlockPlan;
  const TSegmentLoops& Loops;
  // At the vector levels, the short fields of a record of many converted together.
  TRecordProgram Program;
  bool UsesProgram = false;
  TKernelLevel ProgramLevel = TKernelLevel::Plain;
  std::unique_ptr<std::uint8_t[]> Careful;
};

}  // namespace qorv
