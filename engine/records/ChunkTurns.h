// SPDX-License-Identifier: Apache-2.0
// What the two-thread loops share: chunks taken in turn by the calling thread and a second one,
// at most ChunkSlots of them between the chunk being shown and the last one taken; the calling
// thread shows them in order and takes chunks itself while the next one to show is not done.
// Each loop keeps in its chunks what it hands from the thread that handles a chunk to the
// calling thread, under Lock.
#pragma once

#include <climits>  // INT64_MAX
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "files/FileIO.h"
#include "records/RecordLoops.h"

namespace qorv {

template <typename TChunk>
class TChunkTurns {
 public:
  // Chunks at most between the one being shown and the last one taken.
  static constexpr std::size_t ChunkSlots = 4;

 protected:
  TChunk& Slot(std::size_t number) { return Chunks[number % ChunkSlots]; }

  // Runs `lead()` on the calling thread and `work()` on a second one, until the lead ends; then
  // stops the second thread and waits for it. Nothing when the second thread could not be started.
  template <typename TWork, typename TLead>
  std::optional<TLoopEnd> RunBeside(TWork work, TLead lead) {
    std::thread worker;
    try {
      worker = std::thread(work);
    } catch (const std::system_error&) {
      return std::nullopt;
    }
    const TLoopEnd end = lead();
    {
      std::lock_guard<std::mutex> guard(Lock);
      Stop = true;
    }
    Wake.notify_all();
    worker.join();
    return end;
  }

  // After both threads: the output as the shown chunks leave it. A chunk after a failed write may
  // have been written: the file keeps what lies before the failure, as if the writes had gone one
  // after the other. Chunks after the last one shown may have been written: a stopped run keeps
  // only the records it showed.
  TLoopEnd KeepShownOutput(TLoopEnd end, TOutputFile& output) {
    if (FailedAt != INT64_MAX) output.Truncate(FailedAt);
    if (end == TLoopEnd::Stopped && !output.Truncate(StoppedAt)) return TLoopEnd::WriteFailed;
    return end;
  }

  // The second thread's next chunk: it waits while the chunks taken are ChunkSlots ahead of the
  // one shown or `room()` (asked under Lock) is false. Nothing once the run stops or every chunk
  // is taken.
  template <typename TRoom>
  std::optional<std::size_t> TakeChunk(TRoom room) {
    std::unique_lock<std::mutex> guard(Lock);
    Wake.wait(guard, [&] {
      return Stop || NextChunk > LastChunk || (NextChunk < Shown + ChunkSlots && room());
    });
    if (Stop || NextChunk > LastChunk) return std::nullopt;
    return NextChunk++;
  }

  // The calling thread's wait: until the chunk to show is done, or it may take a chunk itself.
  // Returns holding Lock; the chunk to show is done exactly when Slot(Shown).Done.
  std::unique_lock<std::mutex> WaitToShowOrTake() {
    std::unique_lock<std::mutex> guard(Lock);
    Wake.wait(guard, [&] {
      return Slot(Shown).Done || (NextChunk <= LastChunk && NextChunk < Shown + ChunkSlots);
    });
    return guard;
  }

  // Shared by the two threads, under Lock.
  std::mutex Lock;
  std::condition_variable Wake;
  TChunk Chunks[ChunkSlots];
  std::size_t NextChunk = 0;          // the next chunk to take
  std::size_t LastChunk = SIZE_MAX;   // the chunk that ends the input, once known
  std::size_t Shown = 0;              // chunks shown by the calling thread
  std::int64_t FailedAt = INT64_MAX;  // the first output byte not written
  bool Stop = false;
  // The calling thread's: the end of the output of the last chunk shown, once stopped.
  std::int64_t StoppedAt = 0;
};

}  // namespace qorv
