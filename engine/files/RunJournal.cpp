// Merging progress, messages and write points by record.

#include "files/RunJournal.h"

#include <algorithm>
#include <climits>  // INT64_MAX

#include "records/RecordLoops.h"

namespace qorv {

// Replays progress marks, field messages and write results in record order up to and including
// `through`, one item per pass. Both queues must already ascend by record, because only their
// front items are compared.
bool TRunJournal::Commit(std::vector<TFieldEvent>& events, std::int64_t chunkFirst,
                         std::deque<TWritePoint>& writes, std::int64_t through) {
  std::size_t event = 0;
  bool written = true;
  for (;;) {
    // NextProgress 3 gives record 299, counted from 0: the 300th.
    const std::int64_t progress = NextProgress * 100 - 1;  // the record that reaches it
    const std::int64_t message = event < events.size() ? chunkFirst + events[event].Record : INT64_MAX;
    const std::int64_t write = writes.empty() ? INT64_MAX : writes.front().Record;
    const std::int64_t at = std::min({progress, message, write});
    if (at > through) break;
    // On a shared record, progress goes first, then messages, then the write.
    if (progress == at) {
      const int position = ProgressAt(NextProgress * 100, RecordLength, InputLength);
      if (position >= 0) Host.SetProgress(position);
      ++NextProgress;
    } else if (message == at) {
      Host.ShowRunWarning(FieldMessages[events[event++].Message]);
    } else {
      written = writes.front().Written;
      writes.pop_front();
      if (!written) break;
    }
  }
  // Messages left over keep their chunk-relative Record, so they still need the same chunkFirst.
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(event));
  if (written) Through = std::max(Through, through);
  return written;
}

}  // namespace qorv
