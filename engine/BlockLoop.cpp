// The block loop: input read in large chunks, selected records converted segment by segment in
// batches, output written in whole blocks at block-aligned offsets. With a second core, a worker
// thread converts and writes (the output stays in its caches) while the calling thread reads and
// shows what the run shows; either way the calling thread makes every host call, in the order of
// a record-by-record run: for each record, the progress (every hundredth record read), the
// messages of its number fields, and after the record that completes a block, nothing more if
// that block could not be written.

#include <sched.h>  // sched_getaffinity

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "BlockConverter.h"
#include "RecordLoops.h"

namespace qorv {
namespace {

// A block of output that a record completed, and whether it was written: the run goes on past
// that record only if it was.
struct TWritePoint {
  std::int64_t Record;
  bool Written;
};

// What the conversion hands to the calling thread: messages and writes, in record order, and the
// number of the last record converted so far (-1 before the first).
struct TConverted {
  std::vector<TFieldEvent> Events;
  std::deque<TWritePoint> Writes;
  std::int64_t Through = -1;
};

// Messages at most held between the conversion and the calling thread (24 bytes each).
constexpr std::size_t EventsHeld = std::size_t{1} << 16;

std::size_t ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(CPU_COUNT(&set));
}

class TBlockLoop {
 public:
  TBlockLoop(const TConvInstructions& instructions, TInputFile& input, TOutputFile& output,
             TRunHost& host, const TLoopOptions& options)
      : Instructions(instructions),
        Input(input),
        Output(output),
        Host(host),
        Options(options),
        Converter(instructions, options.Kernels) {
    RecordLength = static_cast<std::size_t>(instructions.RecordLength);
    OutputLength = static_cast<std::size_t>(Converter.Plan().OutputLength);
    BlockBytes = OutputBlockBytes(options, OutputLength);
    ChunkBytes = options.ChunkBytes;
    Selective = instructions.Selector.Enabled == '1';
    Block.reset(new std::uint8_t[BlockBytes + OutputLength]);
    if (Selective) {
      Scratch = Buffer(TBlockConverter::MaxBatchRecords * RecordLength + BatchPad);
      Numbers.reset(new std::int64_t[TBlockConverter::MaxBatchRecords]);
    }
  }

  TLoopResult Run() {
    InputLength = Input.Size();
    const bool threads =
        Options.Threads == TThreads::Always ||
        (Options.Threads == TThreads::Auto && ProcessorCount() >= 2 &&
         (InputLength <= 0 || static_cast<std::size_t>(InputLength) > ChunkBytes));
    TLoopResult result;
    result.End = threads ? RunThreaded() : RunAlone();
    result.RecordsRead = CommittedThrough + 1;
    result.RecordsWritten = RecordsWritten;
    return result;
  }

 private:
  static std::unique_ptr<std::uint8_t[]> Buffer(std::size_t bytes) {
    // Zeroed once, so the read-ahead past the last record never meets unset bytes.
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[bytes]());
  }

  std::size_t ChunkCapacity() const { return ChunkBytes + RecordLength + BatchPad; }

  // ---- Conversion (the worker thread, or the calling thread when alone) ----

  bool Selected(const std::uint8_t* record) const {
    const TRecordSelector& selector = Instructions.Selector;
    const std::uint8_t* field = record + selector.StartColumn - 1;
    for (int i = 0; i < selector.KeyLength; ++i) {
      if (selector.KeyBytes[i] != field[i]) return false;
      if (selector.KeyBytes[i] == 0) return true;
    }
    return true;
  }

  // Converts the `count` whole records of a chunk, whose first is record number `first`, handing
  // what it converted over at every completed block, at the chunk's end, and whenever many
  // messages wait. False when the run is to stop.
  bool ConvertChunk(const std::uint8_t* records, std::size_t count, std::int64_t first) {
    std::size_t next = 0;
    while (next < count) {
      if (!WaitForRoom()) return false;
      // Enough records to fill the block, the last one possibly running into the next.
      const std::size_t room = (BlockBytes - Held + OutputLength - 1) / OutputLength;
      const std::size_t want = std::min(room, TBlockConverter::MaxBatchRecords);
      std::uint8_t* out = Block.get() + Held;
      std::size_t taken = 0;       // records selected into this batch
      std::size_t end = count;     // index after the last record this batch covers
      const std::uint8_t* in = records + next * RecordLength;
      const std::int64_t* numbers = nullptr;
      if (!Selective) {
        taken = std::min(want, count - next);
        end = next + taken;
      } else {
        // Selected records that lie one after the other are converted where they are; scattered
        // ones are gathered into the scratch area first.
        std::size_t firstIndex = 0;
        bool adjacent = true;
        for (std::size_t i = next; i < count; ++i) {
          const std::uint8_t* record = records + i * RecordLength;
          if (!Selected(record)) continue;
          if (taken == 0) firstIndex = i;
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
        in = adjacent ? records + firstIndex * RecordLength : Scratch.get();
        numbers = Numbers.get();
      }
      bool written = true;
      if (taken > 0) {
        Converter.Convert(in, taken, out, first + static_cast<std::int64_t>(next), numbers,
                          Pending.Events);
        RecordsWritten += static_cast<std::int64_t>(taken);
        Held += taken * OutputLength;
        if (Held >= BlockBytes) {
          const std::int64_t last =
              numbers != nullptr ? numbers[taken - 1] : first + static_cast<std::int64_t>(end - 1);
          written = Output.Write(Block.get(), BlockBytes);
          Pending.Writes.push_back({last, written});
          Held -= BlockBytes;
          std::memcpy(Block.get(), Block.get() + BlockBytes, Held);
        }
      }
      Pending.Through = first + static_cast<std::int64_t>(end) - 1;
      next = end;
      if (!written) {
        HandOver();  // the calling thread shows what comes before the failed block, then stops
        return false;
      }
      const bool handOver = !Pending.Writes.empty() || Pending.Events.size() >= EventsHeld || next == count;
      if (handOver && !HandOver()) return false;
    }
    return true;
  }

  // ---- The calling thread: host calls in record order ----

  // Shows everything of `converted` in record order: the progress of every hundredth record, the
  // messages, and stops after the record whose block could not be written.
  bool Commit(TConverted& converted) {
    std::size_t event = 0;
    for (;;) {
      const std::int64_t progress = NextProgress * 100 - 1;  // the record that reaches it
      const std::int64_t message = event < converted.Events.size() ? converted.Events[event].Record : INT64_MAX;
      const std::int64_t write = converted.Writes.empty() ? INT64_MAX : converted.Writes.front().Record;
      const std::int64_t at = std::min({progress, message, write});
      if (at > converted.Through || at == INT64_MAX) break;
      if (progress == at) {
        const int position = ProgressAt(NextProgress * 100, static_cast<std::int64_t>(RecordLength), InputLength);
        if (position >= 0) Host.SetProgress(position);
        ++NextProgress;
      } else if (message == at) {
        Host.ShowRunMessage(converted.Events[event++].Text);
      } else {
        const bool written = converted.Writes.front().Written;
        converted.Writes.pop_front();
        if (!written) return false;
      }
    }
    converted.Events.clear();
    CommittedThrough = std::max(CommittedThrough, converted.Through);
    return true;
  }

  bool Flush() { return Output.Write(Block.get(), Held); }

  // Reads a chunk after the `carried` bytes already at `chunk`; the whole records it then holds.
  std::size_t ReadChunk(std::uint8_t* chunk, std::size_t carried, std::size_t& held) {
    held = carried + Input.Read(chunk + carried, ChunkBytes);
    return held / RecordLength;
  }

  // ---- Alone: everything on the calling thread ----

  TLoopEnd RunAlone() {
    std::unique_ptr<std::uint8_t[]> chunk = Buffer(ChunkCapacity());
    std::size_t carried = 0;
    std::int64_t first = 0;
    for (;;) {
      std::size_t held = 0;
      const std::size_t records = ReadChunk(chunk.get(), carried, held);
      if (Input.Failed() && first == 0 && records == 0) return TLoopEnd::FirstReadFailed;
      if (!ConvertChunk(chunk.get(), records, first)) return TLoopEnd::WriteFailed;
      first += static_cast<std::int64_t>(records);
      carried = held - records * RecordLength;
      std::memmove(chunk.get(), chunk.get() + records * RecordLength, carried);
      if (Input.Failed()) return Flush() ? TLoopEnd::LaterReadFailed : TLoopEnd::WriteFailed;
      // A final piece shorter than a record is neither converted, written nor counted.
      if (Input.AtEnd()) return Flush() ? TLoopEnd::Finished : TLoopEnd::WriteFailed;
    }
  }

  // ---- Two threads: the calling thread reads, commits and writes; the worker converts ----

  static constexpr std::size_t ChunkSlots = 4;

  struct TChunk {
    std::size_t Records = 0;
    std::int64_t First = 0;
  };

  // State shared by the two threads, under Lock.
  std::mutex Lock;
  std::condition_variable WorkerWake;  // a chunk came in, messages were taken, or stop
  std::condition_variable CallerWake;  // something was handed over, or a chunk done
  std::size_t ChunksIn = 0;            // chunks read
  std::size_t ChunksDone = 0;          // chunks converted
  bool InputEnded = false;             // no chunk will follow ChunksIn
  bool Stop = false;
  bool WorkerFinished = false;
  TConverted Shared;                   // handed over, not yet committed

  TChunk Chunks[ChunkSlots];
  std::unique_ptr<std::uint8_t[]> ChunkMemory;
  bool Threaded = false;

  std::uint8_t* ChunkSlot(std::size_t number) const {
    return ChunkMemory.get() + (number % ChunkSlots) * ChunkCapacity();
  }

  // Before a batch: the messages waiting for the calling thread must be few.
  bool WaitForRoom() {
    if (!Threaded) return true;
    std::unique_lock<std::mutex> guard(Lock);
    WorkerWake.wait(guard, [&] { return Stop || Shared.Events.size() < EventsHeld; });
    return !Stop;
  }

  bool HandOver() {
    if (!Threaded) return Commit(Pending);
    {
      std::lock_guard<std::mutex> guard(Lock);
      Shared.Events.insert(Shared.Events.end(), Pending.Events.begin(), Pending.Events.end());
      Shared.Writes.insert(Shared.Writes.end(), Pending.Writes.begin(), Pending.Writes.end());
      Shared.Through = Pending.Through;
    }
    CallerWake.notify_one();
    Pending.Events.clear();
    Pending.Writes.clear();
    return true;
  }

  void Work() {
    for (std::size_t number = 0;; ++number) {
      TChunk chunk;
      {
        std::unique_lock<std::mutex> guard(Lock);
        WorkerWake.wait(guard, [&] { return Stop || number < ChunksIn || InputEnded; });
        if (Stop || number >= ChunksIn) break;
        chunk = Chunks[number % ChunkSlots];
      }
      if (!ConvertChunk(ChunkSlot(number), chunk.Records, chunk.First)) break;
      {
        std::lock_guard<std::mutex> guard(Lock);
        ChunksDone = number + 1;
      }
      CallerWake.notify_one();
    }
    {
      std::lock_guard<std::mutex> guard(Lock);
      WorkerFinished = true;
    }
    CallerWake.notify_one();
  }

  // Commits what the worker handed over; waits for more while `waiting` holds. False when a
  // write failed.
  template <typename TWaiting>
  bool CommitWhile(TWaiting waiting) {
    for (;;) {
      TConverted taken;
      {
        std::unique_lock<std::mutex> guard(Lock);
        CallerWake.wait(guard, [&] {
          return !Shared.Events.empty() || !Shared.Writes.empty() || Shared.Through > CommittedThrough ||
                 !waiting();
        });
        if (Shared.Events.empty() && Shared.Writes.empty() && Shared.Through <= CommittedThrough)
          return true;  // nothing handed over and no more to wait for
        std::swap(taken, Shared);
        Shared.Through = taken.Through;
      }
      WorkerWake.notify_one();  // the messages held went down
      if (!Commit(taken)) return false;
    }
  }

  void StopWorker(std::thread& worker) {
    {
      std::lock_guard<std::mutex> guard(Lock);
      Stop = true;
    }
    WorkerWake.notify_one();
    worker.join();
  }

  TLoopEnd RunThreaded() {
    try {
      ChunkMemory = Buffer(ChunkSlots * ChunkCapacity());
    } catch (const std::bad_alloc&) {
      return RunAlone();
    }
    Threaded = true;
    std::thread worker;
    try {
      worker = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      Threaded = false;
      ChunkMemory.reset();
      return RunAlone();
    }

    std::unique_ptr<std::uint8_t[]> carry(new std::uint8_t[RecordLength]);
    std::size_t carried = 0;
    std::int64_t first = 0;
    TLoopEnd end = TLoopEnd::Finished;
    for (std::size_t number = 0;; ++number) {
      // A free slot: the chunk read ChunkSlots before this one is converted.
      if (!CommitWhile([&] { return number >= ChunksDone + ChunkSlots; })) {
        StopWorker(worker);
        return TLoopEnd::WriteFailed;
      }
      std::uint8_t* chunk = ChunkSlot(number);
      std::memcpy(chunk, carry.get(), carried);
      std::size_t held = 0;
      const std::size_t records = ReadChunk(chunk, carried, held);
      if (Input.Failed() && first == 0 && records == 0) {
        StopWorker(worker);
        return TLoopEnd::FirstReadFailed;
      }
      carried = held - records * RecordLength;
      std::memcpy(carry.get(), chunk + records * RecordLength, carried);
      const bool last = Input.Failed() || Input.AtEnd();
      {
        std::lock_guard<std::mutex> guard(Lock);
        Chunks[number % ChunkSlots] = {records, first};
        ChunksIn = number + 1;
        InputEnded = last;
      }
      WorkerWake.notify_one();
      first += static_cast<std::int64_t>(records);
      if (last) {
        end = Input.Failed() ? TLoopEnd::LaterReadFailed : TLoopEnd::Finished;
        break;
      }
    }
    // The rest of the conversion, committed as it comes.
    const bool committed = CommitWhile([&] { return !WorkerFinished; });
    StopWorker(worker);
    if (!committed) return TLoopEnd::WriteFailed;
    return Flush() ? end : TLoopEnd::WriteFailed;
  }

  const TConvInstructions& Instructions;
  TInputFile& Input;
  TOutputFile& Output;
  TRunHost& Host;
  TLoopOptions Options;
  TBlockConverter Converter;
  std::size_t RecordLength = 0;
  std::size_t OutputLength = 0;
  std::size_t BlockBytes = 0;
  std::size_t ChunkBytes = 0;
  bool Selective = false;
  std::unique_ptr<std::uint8_t[]> Scratch;
  std::unique_ptr<std::int64_t[]> Numbers;
  std::int64_t InputLength = 0;

  // The conversion's own state (worker thread while it runs): the block being filled, with room
  // for the straddling end of its last record.
  std::unique_ptr<std::uint8_t[]> Block;
  std::size_t Held = 0;  // bytes of the block filled
  std::int64_t RecordsWritten = 0;
  TConverted Pending;

  // The calling thread's own state.
  std::int64_t NextProgress = 1;  // the next hundred of records read that moves the progress
  std::int64_t CommittedThrough = -1;
};

}  // namespace

TLoopResult RunBlockLoop(const TConvInstructions& instructions, TInputFile& input,
                         TOutputFile& output, TRunHost& host, const TLoopOptions& options) {
  return std::make_unique<TBlockLoop>(instructions, input, output, host, options)->Run();
}

}  // namespace qorv
