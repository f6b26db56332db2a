// SPDX-License-Identifier: Apache-2.0
// Merging progress, messages and write points by record.

#include "records/RunJournal.h"

#include <algorithm>
#include <climits>  // INT64_MAX

#include "records/RecordLoops.h"

namespace qorv {

// Merges three lists already in record order, the progress steps, the field messages and the write
// points, by taking the one with the lowest record number next. The progress step and the last
// record handled carry over from one Commit to the next, so chunks must be committed in file
// order. The block plan is built from the run's instructions so that an event's segment number can
// be traced back to its conversion line.
TRunJournal::TRunJournal(TRunHost& host, const TConvInstructions& instructions,
                         std::int64_t inputLength)
    : Host(host),
      Instructions(instructions),
      Plan(std::make_unique<TBlockPlan>()),
      RecordLength(instructions.RecordLength),
      InputLength(inputLength) {
  PlanBlocks(instructions, *Plan);
}

void TRunJournal::ShowFieldMessage(const TFieldEvent& event,
                                   const std::vector<std::uint8_t>& eventBytes,
                                   std::int64_t chunkFirst) {
  const TSegment& segment = Plan->Segments[event.Segment];
  TMessagePlace place;
  place.Kind = TPlaceKind::Field;
  // Event records count from 0 within the chunk: with chunkFirst 200 and event record 4, the
  // number shown is 205 and the offset is 204 record lengths.
  place.Record = chunkFirst + event.Record + 1;
  place.Offset = (chunkFirst + event.Record) * RecordLength;
  const std::int32_t entry = EntryOfSegment(Instructions, segment);
  if (entry >= 0) place.Entry = &Instructions.Entries[static_cast<std::size_t>(entry)];
  const auto length = static_cast<std::size_t>(segment.InLength);
  // The bytes are attached only when the whole field lies in eventBytes; the message is shown
  // either way.
  if (event.BytesAt + length <= eventBytes.size()) {
    place.Bytes = eventBytes.data() + event.BytesAt;
    place.ByteCount = length;
  }
  Host.ShowPlacedMessage(FieldMessages[event.Message], place);
}

bool TRunJournal::Commit(std::vector<TFieldEvent>& events, std::vector<std::uint8_t>& eventBytes,
                         std::int64_t chunkFirst, std::deque<TWritePoint>& writes,
                         std::int64_t through) {
  std::size_t event = 0;
  bool written = true;
  for (;;) {
    // Records count from 0 here, so step 1 falls on record 99, the hundredth.
    const std::int64_t progress = NextProgress * 100 - 1;  // the record that reaches it
    const std::int64_t message = event < events.size() ? chunkFirst + events[event].Record : INT64_MAX;
    const std::int64_t write = writes.empty() ? INT64_MAX : writes.front().Record;
    const std::int64_t at = std::min({progress, message, write});
    if (at > through) break;
    // At the same record progress comes first, then its messages, then its write point. Each turn
    // handles one item, and advancing NextProgress lets the next turn reach the messages.
    if (progress == at) {
      const int position = ProgressAt(NextProgress * 100, RecordLength, InputLength);
      if (position >= 0) Host.SetProgress(position);
      ++NextProgress;
    } else if (message == at) {
      ShowFieldMessage(events[event++], eventBytes, chunkFirst);
    } else {
      written = writes.front().Written;
      writes.pop_front();
      if (!written) break;
    }
  }
  // Events after a failed write stay in the list, and their bytes stay too because BytesAt indexes
  // into them.
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(event));
  if (events.empty()) eventBytes.clear();
  if (written) Through = std::max(Through, through);
  return written;
}

}  // namespace qorv
