// SPDX-License-Identifier: Apache-2.0
// The records of a chunk that the selector keeps, taken a batch at a time for the block converter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "records/BlockConverter.h"
#include "Engine.h"

namespace qorv {

class TRecordPicker {
 public:
  // For chunks of input read `chunkBytes` at a time after the piece of a record left over: no
  // batch gathers more records than such a chunk holds.
  TRecordPicker(const TConvInstructions& instructions, std::size_t chunkBytes);

  // Whether the selector keeps the record (every record without a selector).
  bool Selected(const std::uint8_t* record) const;

  // A batch: `Taken` records RecordLength bytes apart from `In` (with BatchPad bytes readable
  // after the last), their record numbers (`Numbers`, or `First` + i when null), and the index
  // after the last record of the chunk that the batch covers.
  struct TBatch {
    const std::uint8_t* In;
    std::size_t Taken;
    std::size_t End;
    const std::int64_t* Numbers;
    std::int64_t First;
  };

  // Takes up to `want` (at most TBlockConverter::MaxBatchRecords) kept records from records
  // [next, count) of a chunk whose first record is number `first`. Records that lie one after the
  // other are taken where they are; scattered ones are gathered into a scratch area first.
  TBatch Take(const std::uint8_t* records, std::size_t count, std::size_t next, std::size_t want,
              std::int64_t first);

 private:
  const TConvInstructions& Instructions;
  std::size_t RecordLength;
  bool Selective;
  std::unique_ptr<std::uint8_t[]> Scratch;
  std::unique_ptr<std::int64_t[]> Numbers;
};

// Moves the records that the selector keeps of a chunk of `count` records (whose first is record
// number `first`) to its front, in order, a run of kept records at a time, writes their numbers to
// `numbers`, and returns how many there are: a whole chunk at once, with no scratch area.
std::size_t CompactKeptRecords(const TConvInstructions& instructions, std::uint8_t* records,
                               std::size_t count, std::int64_t first, std::int64_t* numbers);

}  // namespace qorv
