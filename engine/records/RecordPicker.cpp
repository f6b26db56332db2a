// SPDX-License-Identifier: Apache-2.0
// Selection and gathering of the records of a batch.

#include "records/RecordPicker.h"

#include <algorithm>
#include <cstring>

#include "instructions/RecordRules.h"
#include "records/RecordSelector.h"

namespace qorv {

// Takes the records a selector keeps out of a chunk, either in batches or by closing up the chunk
// in place. Take points into the chunk while the kept records adjoin, and into Scratch once a gap
// shows. Scratch and Numbers are reused, so a selective batch must be used up before the next
// Take.
TRecordPicker::TRecordPicker(const TConvInstructions& instructions, std::size_t chunkBytes)
    : Instructions(instructions),
      RecordLength(static_cast<std::size_t>(instructions.RecordLength)),
      Selective(IsSelective(instructions)) {
  if (Selective) {
    // The extra record is for the piece left over: with 80-byte records and 1000-byte chunks, 79 +
    // 1000 bytes hold 13 records, which is 1000 / 80 + 1.
    const std::size_t records = std::min(TBlockConverter::MaxBatchRecords, chunkBytes / RecordLength + 1);
    Scratch.reset(new std::uint8_t[records * RecordLength + BatchPad]);
    Numbers.reset(new std::int64_t[TBlockConverter::MaxBatchRecords]);
  }
}

bool TRecordPicker::Selected(const std::uint8_t* record) const {
  return !Selective || CarriesKey(Instructions.Selector, record);
}

TRecordPicker::TBatch TRecordPicker::Take(const std::uint8_t* records, std::size_t count,
                                          std::size_t next, std::size_t want, std::int64_t first) {
  if (!Selective) {
    const std::size_t taken = std::min(want, count - next);
    return {records + next * RecordLength, taken, next + taken, nullptr,
            first + static_cast<std::int64_t>(next)};
  }
  std::size_t taken = 0;
  // Stays at count when fewer than `want` are found, so dropped records at the tail count as
  // covered.
  std::size_t end = count;
  std::size_t firstIndex = 0;
  bool adjacent = true;
  for (std::size_t i = next; i < count; ++i) {
    const std::uint8_t* record = records + i * RecordLength;
    if (!Selected(record)) continue;
    if (taken == 0) firstIndex = i;
    // With records 2, 3 and 5 kept, 5 differs from 2 + 2: records 2 and 3 are copied first, then 5
    // behind them.
    if (adjacent && i != firstIndex + taken) {
      adjacent = false;
      std::memcpy(Scratch.get(), records + firstIndex * RecordLength, taken * RecordLength);
    }
    if (!adjacent) std::memcpy(Scratch.get() + taken * RecordLength, record, RecordLength);
    Numbers[taken++] = first + static_cast<std::int64_t>(i);
    if (taken == want) {
      end = i + 1;
      break;
    }
  }
  // The read-ahead past the last record gathered meets zeros, never unset bytes.
  if (!adjacent) std::memset(Scratch.get() + taken * RecordLength, 0, BatchPad);
  return {adjacent ? records + firstIndex * RecordLength : Scratch.get(), taken, end, Numbers.get(),
          first};
}

std::size_t CompactKeptRecords(const TConvInstructions& instructions, std::uint8_t* records,
                               std::size_t count, std::int64_t first, std::int64_t* numbers) {
  const auto length = static_cast<std::size_t>(instructions.RecordLength);
  const auto kept = [&](std::size_t i) { return CarriesKey(instructions.Selector, records + i * length); };
  std::size_t front = 0;
  for (std::size_t i = 0; i < count;) {
    const std::size_t run = i;
    for (; i < count && kept(i); ++i) numbers[front + i - run] = first + static_cast<std::int64_t>(i);
    // A run longer than the gap before it overlaps its destination, hence memmove; nothing at or
    // after i is overwritten, so later tests still read unmoved records.
    if (front != run) std::memmove(records + front * length, records + run * length, (i - run) * length);
    front += i - run;
    while (i < count && !kept(i)) ++i;
  }
  return front;
}

}  // namespace qorv
