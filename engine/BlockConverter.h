// Converts batches of selected records segment by segment with the loops of one kernel level, then
// does again, record by record, the number fields of every record that a loop left to the careful
// path, collecting their messages in the order a record-by-record run shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "BlockPlan.h"
#include "KernelLevel.h"
#include "SegmentLoops.h"

namespace qorv {

// One message of a number field: the number of the record (0-based, counting every record read)
// and the text, one of the constants of Messages.h, which live as long as the program.
struct TFieldEvent {
  std::int64_t Record;
  std::string_view Text;
};

class TBlockConverter {
 public:
  // The most records of one batch.
  static constexpr std::size_t MaxBatchRecords = 256;

  TBlockConverter(const TConvInstructions& instructions, TKernelLevel level);

  const TBlockPlan& Plan() const { return BlockPlan; }

  // Converts `count` records (at most MaxBatchRecords) lying RecordLength bytes apart from `in`,
  // with BatchPad bytes readable after the last, into `out`, OutputLength bytes apart. The messages
  // of record i go to `events` under the number `numbers[i]`, or `first + i` without `numbers`.
  void Convert(const std::uint8_t* in, std::size_t count, std::uint8_t* out, std::int64_t first,
               const std::int64_t* numbers, std::vector<TFieldEvent>& events);

 private:
  TBlockPlan BlockPlan;
  const TSegmentLoops& Loops;
  std::unique_ptr<std::uint8_t[]> Careful;
};

}  // namespace qorv
