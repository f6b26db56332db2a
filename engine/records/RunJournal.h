// SPDX-License-Identifier: Apache-2.0
// What the calling thread shows of a block loop's run, in the order of a record-by-record run:
// for each record, the progress (every hundredth record read), the messages of its number
// fields, and, after the record that completes a block of output, nothing more if that block
// could not be written.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "records/BlockConverter.h"
#include "records/BlockPlan.h"
#include "Engine.h"

namespace qorv {

// The record that completed a block of output, and whether the block was written.
struct TWritePoint {
  std::int64_t Record;
  bool Written;
};

class TRunJournal {
 public:
  TRunJournal(TRunHost& host, const TConvInstructions& instructions, std::int64_t inputLength);

  // Shows, in record order, the progress of the records up to number `through` and the messages
  // (their records counted from `chunkFirst`, the bytes of their fields in `eventBytes`) and write
  // points given for them (all for records up to `through`, each list in record order); stops
  // after the record whose block was not written, and then returns false. Takes the events and
  // write points it handled out of the lists, and empties `eventBytes` with the last event.
  bool Commit(std::vector<TFieldEvent>& events, std::vector<std::uint8_t>& eventBytes,
              std::int64_t chunkFirst, std::deque<TWritePoint>& writes, std::int64_t through);

  // Records read and handled so far.
  std::int64_t RecordsRead() const { return Through + 1; }

 private:
  // A message of a number field, with its place.
  void ShowFieldMessage(const TFieldEvent& event, const std::vector<std::uint8_t>& eventBytes,
                        std::int64_t chunkFirst);

  TRunHost& Host;
  const TConvInstructions& Instructions;
  std::unique_ptr<TBlockPlan> Plan;  // the segments that events name
  std::int64_t RecordLength;
  std::int64_t InputLength;
  std::int64_t NextProgress = 1;  // the next hundred of records read that moves the progress
  std::int64_t Through = -1;
};

}  // namespace qorv
