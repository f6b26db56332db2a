// SPDX-License-Identifier: Apache-2.0
// Chunks of records converted on two threads. Chunk c holds the records from c * ChunkRecords on.
// A thread takes the next chunk, reads it, counts the records the selector keeps (which fixes
// where the output of the chunks after it begins), converts it, waits until the output offset of
// its chunk is known, writes, and hands its messages and the blocks its records complete over
// to the calling thread, which shows them chunk by chunk in order. The calling thread converts
// chunks too whenever it has nothing to show.

#include "records/ParallelLoop.h"

#include <sched.h>  // sched_getaffinity

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "instructions/RecordRules.h"
#include "records/BlockConverter.h"
#include "records/BufferArea.h"
#include "records/ChunkTurns.h"
#include "records/RecordPicker.h"
#include "records/RunJournal.h"

namespace qorv {
namespace {

std::size_t ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(CPU_COUNT(&set));
}

// The tasks running on the machine at this moment, this one included (the fourth field of
// /proc/loadavg, "running/total"); 1 where it cannot be read. On a machine whose cores are all
// busy, a second thread only takes turns with the first and waits for it: one thread is faster.
std::size_t RunningTasks() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr) return 1;
  double average[3];
  unsigned long running = 1, total = 0;
  const int read = std::fscanf(file, "%lf %lf %lf %lu/%lu", &average[0], &average[1], &average[2],
                               &running, &total);
  std::fclose(file);
  return read == 5 && running > 0 ? running : 1;
}

// Whether a core is free for a second thread: fewer tasks running than cores. The count is of one
// instant, and kernel threads (writing back a file just closed or removed, committing the journal)
// come and go: right after a sync of the last run's output they kept the second core for 0.5 to 4
// ms, and four looks within a millisecond found it busy in 9 runs of 30, each then run on one
// thread and 1.3 to 1.5 times slower. A busy count is looked at again every 250 µs, up to 16 times
// (about 4 ms) for an input of 64 MiB or more and fewer for smaller ones (at least 4), so that on a
// machine whose cores are all busy the looking costs some 6 % of the run.
bool CoreFree(std::size_t processors, std::int64_t inputBytes) {
  const auto looks = static_cast<int>(std::clamp<std::int64_t>(inputBytes >> 22, 4, 16));
  for (int look = 0; look < looks; ++look) {
    if (look > 0) std::this_thread::sleep_for(std::chrono::microseconds(250));
    if (RunningTasks() < processors) return true;
  }
  return false;
}

// Messages at most waiting to be shown before a thread takes another chunk (12 bytes each): a file
// of faults in every field keeps the memory bounded while the messages are shown.
constexpr std::size_t EventsWaiting = std::size_t{1} << 20;

// A chunk between its reading and its showing.
struct TChunk {
  bool Counted = false;  // read, and its kept records counted
  bool Done = false;     // converted and written
  std::size_t Records = 0;
  std::size_t Kept = 0;
  bool ReadFailed = false;
  std::int64_t OutputOffset = 0;  // known once every chunk before it is counted
  std::vector<TFieldEvent> Events;
  std::vector<std::uint8_t> EventBytes;  // the input bytes of the fields of Events
  std::vector<std::int64_t> BlockEnds;  // records after which a block of output is complete
  std::vector<std::uint8_t> LeftOver;   // the last chunk: the bytes after its last whole record
};

class TParallelLoop : TChunkTurns<TChunk> {
 public:
  TParallelLoop(const TConvInstructions& instructions, TInputFile& input, TOutputFile& output,
                TRunHost& host, const TLoopOptions& options)
      : Instructions(instructions),
        Input(input),
        Output(output),
        Options(options),
        Host(host),
        Journal(host, instructions, input.Size()) {
    RecordLength = static_cast<std::size_t>(instructions.RecordLength);
    ChunkRecords = ParallelChunkRecords(options, RecordLength);
    Selective = IsSelective(instructions);
  }

  std::optional<TLoopResult> Run() {
    if (Host.StopRequested()) {
      TLoopResult stopped;
      stopped.End = TLoopEnd::Stopped;
      return stopped;
    }
    TThreadState caller(*this);
    TThreadState helper(caller);
    OutputLength = static_cast<std::size_t>(caller.Converter.Plan().OutputLength);
    BlockBytes = OutputBlockBytes(Options, OutputLength);
    // Each thread reads, converts and writes several chunks: every byte of its buffers is written.
    const std::size_t inBytes = ChunkRecords * RecordLength + BatchPad, outBytes = ChunkRecords * OutputLength;
    const std::size_t keptBytes = Selective ? ChunkRecords * sizeof(std::int64_t) : 0;
    const TBufferArea buffers({inBytes, outBytes, keptBytes, inBytes, outBytes, keptBytes}, true);
    caller.Place(buffers, 0);
    helper.Place(buffers, 3);
    const std::optional<TLoopEnd> end = RunBeside([this, &helper] { Work(helper); }, [&] { return Lead(caller); });
    if (!end) return std::nullopt;
    TLoopResult result;
    result.End = KeepShownOutput(*end, Output);
    result.RecordsRead = Journal.RecordsRead();
    result.RecordsWritten = RecordsWritten;
    if (result.End == TLoopEnd::Finished) result.LeftOver = std::move(LeftOver);
    return result;
  }

 private:
  // What a thread owns: its converter and the buffers of the chunk it handles.
  struct TThreadState {
    explicit TThreadState(const TParallelLoop& loop) : Converter(loop.Instructions, loop.Options.Kernels) {}
    // The second thread's: the first's converter copied, its buffers placed apart.
    explicit TThreadState(const TThreadState& other) : Converter(other.Converter) {}
    // Its buffers: In, Out and Kept from buffer `first` of the loop's area on.
    void Place(const TBufferArea& buffers, std::size_t first) {
      In = buffers.Buffer(first);
      Out = buffers.Buffer(first + 1);
      Kept = reinterpret_cast<std::int64_t*>(buffers.Buffer(first + 2));
    }
    TBlockConverter Converter;
    std::uint8_t* In = nullptr;
    std::uint8_t* Out = nullptr;
    std::int64_t* Kept = nullptr;  // numbers of the kept records of the chunk, with a selector
  };


  // A thread's part: takes chunks while there are any.
  void Work(TThreadState& state) {
    while (const std::optional<std::size_t> number = TakeChunk([&] { return EventsToShow < EventsWaiting; }))
      if (!Handle(state, *number)) return;
  }

  // Reads, converts and writes one chunk; false when the run is to stop.
  bool Handle(TThreadState& state, std::size_t number) {
    const std::int64_t first = static_cast<std::int64_t>(number * ChunkRecords);
    bool failed = false;
    const std::size_t wanted = ChunkRecords * RecordLength;
    const std::size_t bytes =
        Input.ReadAt(first * static_cast<std::int64_t>(RecordLength), state.In, wanted, failed);
    // The read-ahead past the last record meets zeros, never unset bytes.
    std::memset(state.In + bytes, 0, BatchPad);
    const std::size_t records = bytes / RecordLength;  // a final piece of a record is left out
    // With a selector, the kept records move to the front of the chunk, their numbers in Kept.
    const std::size_t kept =
        Selective ? CompactKeptRecords(Instructions, state.In, records, first, state.Kept) : records;
    {
      std::lock_guard<std::mutex> guard(Lock);
      TChunk& chunk = Slot(number);
      chunk = TChunk{};
      chunk.Counted = true;
      chunk.Records = records;
      chunk.Kept = kept;
      chunk.ReadFailed = failed;
      if (failed || bytes < wanted) LastChunk = std::min(LastChunk, number);
      // The output offsets of the chunks counted one after the other.
      while (Counted < NextChunk && Slot(Counted).Counted && Counted <= LastChunk) {
        Slot(Counted).OutputOffset = CountedOutput;
        CountedOutput += static_cast<std::int64_t>(Slot(Counted).Kept * OutputLength);
        ++Counted;
      }
    }
    Wake.notify_all();

    // Compacting the kept records leaves the bytes after the last whole record where they are.
    std::vector<std::uint8_t> leftOver;
    if (!failed && bytes < wanted)
      leftOver.assign(state.In + records * RecordLength, state.In + bytes);
    std::vector<TFieldEvent> events;
    std::vector<std::uint8_t> eventBytes;
    for (std::size_t done = 0; done < kept;) {
      const std::size_t count = std::min(kept - done, TBlockConverter::MaxBatchRecords);
      state.Converter.Convert(state.In + done * RecordLength, count, state.Out + done * OutputLength,
                              first + static_cast<std::int64_t>(done),
                              Selective ? state.Kept + done : nullptr, first, events, &eventBytes);
      done += count;
    }

    std::int64_t offset;
    {
      std::unique_lock<std::mutex> guard(Lock);
      Wake.wait(guard, [&] { return Stop || Counted > number || number > LastChunk; });
      if (Stop || number > LastChunk) return false;  // after the last chunk: nothing to write
      offset = Slot(number).OutputOffset;
    }
    // The blocks of output that this chunk's records complete: block j is complete after the
    // kept record whose output reaches (j + 1) * BlockBytes.
    std::vector<std::int64_t> blockEnds;
    const auto length = static_cast<std::int64_t>(OutputLength);
    const auto block = static_cast<std::int64_t>(BlockBytes);
    const std::int64_t end = offset + static_cast<std::int64_t>(kept) * length;
    for (std::int64_t boundary = (offset / block + 1) * block; boundary <= end; boundary += block) {
      const std::int64_t index = (boundary - offset + length - 1) / length - 1;
      blockEnds.push_back(Selective ? state.Kept[index] : first + index);
    }
    const std::size_t size = kept * OutputLength;
    const std::size_t written = Output.WriteAt(offset, state.Out, size);
    {
      std::lock_guard<std::mutex> guard(Lock);
      if (written < size) FailedAt = std::min(FailedAt, offset + static_cast<std::int64_t>(written));
      TChunk& chunk = Slot(number);
      EventsToShow += events.size();
      chunk.Events = std::move(events);
      chunk.EventBytes = std::move(eventBytes);
      chunk.BlockEnds = std::move(blockEnds);
      chunk.LeftOver = std::move(leftOver);
      chunk.Done = true;
    }
    Wake.notify_all();
    return true;
  }

  // The calling thread: shows the chunks in order, and handles chunks itself while the next one
  // to show is not ready.
  TLoopEnd Lead(TThreadState& state) {
    for (;;) {
      TChunk shown;
      std::size_t number;
      bool take = false;
      {
        const std::unique_lock<std::mutex> guard = WaitToShowOrTake();
        number = Shown;
        if (Slot(number).Done) {
          shown = std::move(Slot(number));
          Slot(number) = TChunk{};
          EventsToShow -= shown.Events.size();
        } else {
          take = true;
          number = NextChunk++;
        }
      }
      if (take) {
        Handle(state, number);
        continue;
      }
      // Every block these records complete lies in this chunk or before it, whose writes are
      // all done: a block is written when nothing failed before its end.
      std::deque<TWritePoint> writes;
      for (std::int64_t record : shown.BlockEnds) writes.push_back({record, true});
      std::int64_t failedAt;
      {
        std::lock_guard<std::mutex> guard(Lock);
        failedAt = FailedAt;
      }
      const auto block = static_cast<std::int64_t>(BlockBytes);
      std::int64_t blockEnd = (shown.OutputOffset / block + 1) * block;
      for (TWritePoint& write : writes) {
        write.Written = blockEnd <= failedAt;
        blockEnd += block;
      }
      const std::int64_t firstRecord = static_cast<std::int64_t>(number * ChunkRecords);
      if (!Journal.Commit(shown.Events, shown.EventBytes, firstRecord, writes,
                          firstRecord + static_cast<std::int64_t>(shown.Records) - 1))
        return TLoopEnd::WriteFailed;
      RecordsWritten += static_cast<std::int64_t>(shown.Kept);
      bool last;
      {
        std::lock_guard<std::mutex> guard(Lock);
        ++Shown;
        last = number == LastChunk;
      }
      Wake.notify_all();
      const std::int64_t total = shown.OutputOffset + static_cast<std::int64_t>(shown.Kept * OutputLength);
      if (!last && Host.StopRequested()) {
        StoppedAt = total;
        return total > failedAt ? TLoopEnd::WriteFailed : TLoopEnd::Stopped;
      }
      if (!last) continue;
      // The end of the run: the last block, short or empty, as the one-thread loop flushes it.
      if (total > failedAt) return TLoopEnd::WriteFailed;
      if (shown.ReadFailed)
        return number == 0 && shown.Records == 0 ? TLoopEnd::FirstReadFailed : TLoopEnd::LaterReadFailed;
      LeftOver = std::move(shown.LeftOver);
      return TLoopEnd::Finished;
    }
  }

  const TConvInstructions& Instructions;
  TInputFile& Input;
  TOutputFile& Output;
  TLoopOptions Options;
  TRunHost& Host;
  TRunJournal Journal;
  std::size_t RecordLength = 0;
  std::size_t OutputLength = 0;
  std::size_t BlockBytes = 0;
  std::size_t ChunkRecords = 0;
  bool Selective = false;
  std::int64_t RecordsWritten = 0;
  std::vector<std::uint8_t> LeftOver;

  // Shared by the two threads, under Lock, besides those of the turns.
  std::size_t Counted = 0;                        // chunks whose output offsets are known
  std::int64_t CountedOutput = 0;                 // the output of those chunks
  std::size_t EventsToShow = 0;                   // messages of chunks done and not yet shown
};

}  // namespace

std::size_t ParallelChunkRecords(const TLoopOptions& options, std::size_t recordLength) {
  constexpr std::size_t MostFloorBytes = std::size_t{1} << 20;
  const std::size_t floor = std::min(options.LeastChunkRecords, MostFloorBytes / recordLength);
  return std::max({std::size_t{1}, options.ChunkBytes / recordLength, floor});
}

bool ParallelLoopPays(const TConvInstructions& instructions, const TInputFile& input,
                      const TOutputFile& output, const TLoopOptions& options) {
  if (options.Threads == TThreads::Never || !input.Seekable() || !output.Seekable()) return false;
  if (options.Threads == TThreads::Always) return true;
  const auto length = static_cast<std::size_t>(instructions.RecordLength);
  const std::size_t chunk = ParallelChunkRecords(options, length) * length;
  const std::size_t processors = ProcessorCount();
  // The one-thread loop over variable-length records writes on a thread of its own: it takes a
  // second core as much as two threads do, whether one is free or not.
  return processors >= 2 && static_cast<std::size_t>(std::max<std::int64_t>(0, input.Size())) > 4 * chunk &&
         (IsVariableLength(instructions) || CoreFree(processors, input.Size()));
}

std::optional<TLoopResult> RunParallelLoop(const TConvInstructions& instructions, TInputFile& input,
                                           TOutputFile& output, TRunHost& host,
                                           const TLoopOptions& options) {
  return std::make_unique<TParallelLoop>(instructions, input, output, host, options)->Run();
}

}  // namespace qorv
