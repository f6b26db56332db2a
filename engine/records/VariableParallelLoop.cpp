// SPDX-License-Identifier: Apache-2.0
// Records after descriptor words on two threads. The input is cut into chunks as the one-thread
// loop reads it: chunk c reads ChunkBytes more than chunk c - 1 did. A thread takes the next chunk,
// waits until the chunk before it is framed, reads its bytes from where the walker stands and
// frames its whole records (reading and framing go one chunk after the other, and are cheap);
// then, while the other thread frames the next chunk, it converts its records (the layout's
// bytes of those that hold every range, or end at a range's end or between ranges, a batch at a
// time through the block converters, those cut inside a range through the reference conversion), waits until the output offset of its chunk is known (the
// chunks before it converted), writes its output there, and hands what its records show over to
// the calling thread, which shows it chunk by chunk in order, as a record-by-record run shows it.

#include "records/VariableParallelLoop.h"

#include <algorithm>
#include <climits>  // INT64_MAX
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "records/BlockConverter.h"
#include "records/BufferArea.h"
#include "records/ChunkTurns.h"
#include "records/HeldCalls.h"
#include "records/LayoutBatch.h"
#include "records/RecordFraming.h"
#include "records/RecordSelector.h"
#include "records/VariableOutput.h"

namespace qorv {
namespace {

// Calls at most waiting to be shown before a thread takes another chunk: a file of faults in
// every field keeps the memory bounded while the messages are shown.
constexpr std::size_t CallsWaiting = std::size_t{1} << 20;

// How the framing of a chunk ended.
enum class TChunkEnd { More, End, Fault, ReadFailed };

// A chunk between its framing and its showing. Its lists keep their room from one chunk of the
// slot to the next.
struct TChunk {
  bool Converted = false;  // its output's size known
  bool Done = false;       // written
  std::int64_t FirstRecord = 0;
  std::size_t Records = 0;
  TChunkEnd End = TChunkEnd::More;
  std::size_t OutputSize = 0;
  std::int64_t OutputOffset = 0;  // known once every chunk before it is converted
  THeldCalls Held;  // each record counted by its number in the chunk
  // For each record written, in order: the end of its output (counted from the chunk's first
  // output byte) and its number in the chunk; after such a record a block of output may be
  // complete.
  std::vector<std::uint32_t> KeptEnds;
  std::vector<std::int32_t> KeptRecords;
};

class TVariableParallelLoop : TChunkTurns<TChunk> {
 public:
  TVariableParallelLoop(const TConvInstructions& instructions, TInputFile& input, TOutputFile& output,
                        TRunHost& host, const TLoopOptions& options)
      : Instructions(instructions),
        Input(input),
        Output(output),
        Options(options),
        Host(host),
        RecordOutput(instructions),
        Walker(RecordFormatOf(instructions), 0, input.Size()) {
    // With room for the two line-end bytes stored after every record.
    LongestRecord = RecordOutput.LongestRecord() + 2;
    BlockBytes = OutputBlockBytes(options, RecordOutput.LongestRecord() + static_cast<std::size_t>(RecordOutput.LineEndLength()));
    InputLength = input.Size();
  }

  std::optional<TLoopResult> Run() {
    if (Host.StopRequested()) {
      TLoopResult stopped;
      stopped.End = TLoopEnd::Stopped;
      return stopped;
    }
    // Each thread reads, frames and converts several chunks, and fills its buffers doing so.
    const TBufferArea buffers({InBytes(), OutBytes(), InBytes(), OutBytes()}, true);
    TThreadState caller(*this, buffers, 0);
    TThreadState helper(*this, buffers, 2);
    const std::optional<TLoopEnd> end = RunBeside([this, &helper] { Work(helper); }, [&] { return Lead(caller); });
    if (!end) return std::nullopt;
    TLoopResult result;
    result.End = KeepShownOutput(*end, Output);
    if (result.End == TLoopEnd::FramingFault) result.FaultOffset = FaultOffset;
    result.RecordsRead = RecordsRead;
    result.RecordsWritten = RecordsWritten;
    if (result.End == TLoopEnd::WriteFailed) result.WholeOutput = WholeAtFailure;
    return result;
  }

 private:
  // A record framed in a chunk: where its data lies in the chunk's bytes, how long it is, its end
  // in the input, and its place in the batch (NotKept, Alone: converted at its turn).
  struct TFramed {
    std::size_t At;
    std::int32_t Length;
    std::int32_t Slot;
    std::int64_t End;
  };
  static constexpr std::int32_t NotKept = -1;
  static constexpr std::int32_t Alone = TLayoutBatch::Alone;
  static std::int64_t RdwOffset(const TFramed& record) { return record.End - record.Length - DescriptorBytes; }

  // A thread's buffers at first: a chunk and the longest described record in, twice a chunk and
  // the longest output record out.
  std::size_t InBytes() const { return Options.ChunkBytes + MaxDescribedLength; }
  std::size_t OutBytes() const { return 2 * Options.ChunkBytes + LongestRecord; }

  // What a thread owns: its converter and the buffers of the chunk it handles, grown (rarely)
  // and never given back.
  struct TThreadState {
    // Its buffers at first: buffers `first` and `first + 1` of the loop's area.
    TThreadState(const TVariableParallelLoop& loop, const TBufferArea& buffers, std::size_t first)
        : In(buffers.Buffer(first), loop.InBytes()), Out(buffers.Buffer(first + 1), loop.OutBytes()) {
      if (loop.RecordOutput.Layout() > 0) Batch = std::make_unique<TLayoutBatch>(loop.Instructions, loop.Options.Kernels);
    }
    std::unique_ptr<TLayoutBatch> Batch;  // none without ranges
    TAreaBuffer In;   // the chunk's bytes, from the walker's position on
    TAreaBuffer Out;  // the chunk's output
    std::vector<TFramed> Frames;
  };


  // A thread's part: takes chunks while there are any.
  void Work(TThreadState& state) {
    while (const std::optional<std::size_t> number = TakeChunk([&] { return CallsToShow < CallsWaiting; }))
      if (!Handle(state, *number)) return;
  }

  // Frames, converts and writes one chunk; false when the run is to stop.
  bool Handle(TThreadState& state, std::size_t number) {
    TDescriptorWalker walker(RecordFormatOf(Instructions), 0, -1);
    std::int64_t readEnd;
    std::int64_t firstRecord;
    {
      std::unique_lock<std::mutex> guard(Lock);
      Wake.wait(guard, [&] { return Stop || Framed == number || number > LastChunk; });
      if (Stop || number > LastChunk) return false;  // after the last chunk: nothing to read
      walker = Walker;
      readEnd = ReadEnd;
      firstRecord = FramedRecords;
    }
    // The bytes the one-thread loop holds at this chunk: those not yet framed, and a chunk more.
    const std::int64_t from = walker.Position();
    const auto wanted = static_cast<std::size_t>(readEnd - from) + Options.ChunkBytes;
    if (wanted > state.In.Capacity()) state.In.Grow(wanted, 0);
    bool failed = false;
    const std::size_t got = Input.ReadAt(from, state.In.Data(), wanted, failed);
    const bool atEnd = got < wanted && !failed;
    state.Frames.clear();
    TFrame frame;
    TFrameStep step;
    while ((step = walker.Next(state.In.Data(), from, got, atEnd, frame)) == TFrameStep::Record)
      state.Frames.push_back({static_cast<std::size_t>(frame.Offset + DescriptorBytes - from), frame.Length, 0,
                              frame.Offset + DescriptorBytes + frame.Length});
    const TChunkEnd end = step == TFrameStep::End     ? TChunkEnd::End
                          : step == TFrameStep::Fault ? TChunkEnd::Fault
                          : failed                    ? TChunkEnd::ReadFailed
                                                      : TChunkEnd::More;
    TChunk& chunk = Slot(number);
    {
      std::lock_guard<std::mutex> guard(Lock);
      chunk.Converted = false;
      chunk.Done = false;
      chunk.FirstRecord = firstRecord;
      chunk.Records = state.Frames.size();
      chunk.End = end;
      Walker = walker;
      ReadEnd = from + static_cast<std::int64_t>(wanted);
      FramedRecords += static_cast<std::int64_t>(state.Frames.size());
      ++Framed;
      if (end != TChunkEnd::More) LastChunk = number;
      if (end == TChunkEnd::Fault) FaultOffset = walker.FaultOffset();
    }
    Wake.notify_all();

    const std::size_t size = Convert(state, chunk);

    std::int64_t offset;
    {
      std::unique_lock<std::mutex> guard(Lock);
      chunk.Converted = true;
      chunk.OutputSize = size;
      // The output offsets of the chunks converted one after the other.
      while (Counted < Framed && Slot(Counted).Converted) {
        Slot(Counted).OutputOffset = CountedOutput;
        CountedOutput += static_cast<std::int64_t>(Slot(Counted).OutputSize);
        ++Counted;
      }
      Wake.notify_all();
      Wake.wait(guard, [&] { return Stop || Counted > number; });
      if (Stop) return false;
      offset = chunk.OutputOffset;
    }
    const std::size_t written = Output.WriteAt(offset, state.Out.Data(), size);
    {
      std::lock_guard<std::mutex> guard(Lock);
      if (written < size) FailedAt = std::min(FailedAt, offset + static_cast<std::int64_t>(written));
      CallsToShow += chunk.Held.Size();
      chunk.Done = true;
    }
    Wake.notify_all();
    return true;
  }

  // Where a write failed, the output is cut back to the end of the last record before the first
  // byte not written. The block that holds that byte ends past the chunk before the one that
  // shows the failure, so the end lies in this chunk or among the record ends of the block's
  // length before it, kept here.
  void NoteWholeOutput(const TChunk& shown, std::int64_t failedAt) {
    const auto block = static_cast<std::int64_t>(BlockBytes);
    if (failedAt != INT64_MAX) {
      const std::int64_t cut = failedAt;
      std::int64_t whole = 0;
      for (const std::int64_t end : RecentEnds)
        if (end <= cut) whole = end;
      for (const std::uint32_t end : shown.KeptEnds)
        if (shown.OutputOffset + end <= cut) whole = shown.OutputOffset + end;
      WholeAtFailure = whole;
    }
    const std::int64_t total = shown.OutputOffset + static_cast<std::int64_t>(shown.OutputSize);
    std::size_t first = shown.KeptEnds.size();
    while (first > 0 && shown.OutputOffset + shown.KeptEnds[first - 1] >= total - block) --first;
    if (first > 0) --first;
    for (std::size_t i = first; i < shown.KeptEnds.size(); ++i) RecentEnds.push_back(shown.OutputOffset + shown.KeptEnds[i]);
    while (RecentEnds.size() > 1 && RecentEnds[1] <= total - block) RecentEnds.pop_front();
  }

  // Converts the records framed in the thread's chunk into its output, and puts what each shows
  // in the chunk's calls, in order; returns the bytes of output.
  std::size_t Convert(TThreadState& state, TChunk& chunk) {
    chunk.Held.Clear();
    chunk.KeptEnds.resize(state.Frames.size());
    chunk.KeptRecords.resize(state.Frames.size());
    std::size_t kept = 0;
    const std::uint8_t* in = state.In.Data();
    std::size_t held = 0;
    for (std::size_t from = 0; from < state.Frames.size();) {
      // A batch: the kept records that the block converters take.
      std::size_t to = from;
      for (; to < state.Frames.size() && !(state.Batch && state.Batch->Full()); ++to) {
        TFramed& record = state.Frames[to];
        const std::uint8_t* data = in + record.At;
        const bool kept = KeepsRecord(Instructions.Selector, data, record.Length);
        record.Slot = kept ? Alone : NotKept;
        if (kept && state.Batch) record.Slot = state.Batch->Add(data, record.Length);
      }
      if (state.Batch) state.Batch->Convert();
      // The records in order: progress, messages, output.
      for (std::size_t r = from; r < to; ++r) {
        const TFramed& record = state.Frames[r];
        const std::int64_t read = chunk.FirstRecord + static_cast<std::int64_t>(r) + 1;
        chunk.Held.At(static_cast<std::int64_t>(r), RdwOffset(record));
        if (read % 100 == 0) {
          const int position = ProgressAt(record.End, 1, InputLength);
          if (position >= 0) chunk.Held.HoldProgress(position);
        }
        if (record.Slot == NotKept) continue;
        if (state.Out.Capacity() - held < LongestRecord) state.Out.Grow(2 * state.Out.Capacity(), held);
        const int pos = RecordOutput.Put(in + record.At, record.Length, record.Slot, state.Batch.get(), chunk.Held,
                                         state.Out.Data() + held);
        held += static_cast<std::size_t>(pos);
        chunk.KeptEnds[kept] = static_cast<std::uint32_t>(held);
        chunk.KeptRecords[kept++] = static_cast<std::int32_t>(r);
      }
      from = to;
    }
    chunk.KeptEnds.resize(kept);
    chunk.KeptRecords.resize(kept);
    return held;
  }

  // The calling thread: shows the chunks in order, and handles chunks itself while the next one
  // to show is not ready. The chunk being shown is the calling thread's until it counts it shown.
  TLoopEnd Lead(TThreadState& state) {
    for (;;) {
      std::size_t number;
      bool take = false;
      std::int64_t failedAt;
      {
        const std::unique_lock<std::mutex> guard = WaitToShowOrTake();
        number = Shown;
        if (!Slot(number).Done) {
          take = true;
          number = NextChunk++;
        }
        failedAt = FailedAt;
      }
      if (take) {
        Handle(state, number);
        continue;
      }
      const TChunk& shown = Slot(number);
      // Every block these records complete lies in this chunk or before it, whose writes are all
      // done: the first block not written whole is the one that holds the first byte not
      // written, and the record whose output reaches its end is the last one shown.
      const auto block = static_cast<std::int64_t>(BlockBytes);
      const std::int64_t failedBlockEnd = failedAt == INT64_MAX ? INT64_MAX : (failedAt / block + 1) * block;
      std::size_t written = shown.KeptEnds.size();
      std::int32_t through = static_cast<std::int32_t>(shown.Records) - 1;
      const bool failed = !shown.KeptEnds.empty() &&
                          failedBlockEnd - shown.OutputOffset <= static_cast<std::int64_t>(shown.OutputSize);
      if (failed) {
        written = 0;
        while (written + 1 < shown.KeptEnds.size() && shown.OutputOffset + shown.KeptEnds[written] < failedBlockEnd)
          ++written;
        through = shown.KeptRecords[written++];
      }
      NoteWholeOutput(shown, failedAt);
      shown.Held.Show(Host, shown.FirstRecord + 1, through);
      RecordsRead = shown.FirstRecord + through + 1;
      RecordsWritten += static_cast<std::int64_t>(written);
      if (failed) return TLoopEnd::WriteFailed;
      const std::int64_t total = shown.OutputOffset + static_cast<std::int64_t>(shown.OutputSize);
      const TChunkEnd end = shown.End;
      bool last;
      {
        std::lock_guard<std::mutex> guard(Lock);
        CallsToShow -= shown.Held.Size();
        // The slot waits empty for the chunk ChunkSlots on.
        Slot(number).Done = false;
        Slot(number).Converted = false;
        ++Shown;
        last = number == LastChunk;
      }
      Wake.notify_all();
      if (!last && Host.StopRequested()) {
        StoppedAt = total;
        return total > failedAt ? TLoopEnd::WriteFailed : TLoopEnd::Stopped;
      }
      if (!last) continue;
      // The end of the records: the last piece of a block, as the one-thread loop writes it.
      if (end == TChunkEnd::ReadFailed && RecordsRead == 0) return TLoopEnd::FirstReadFailed;
      if (total > failedAt) return TLoopEnd::WriteFailed;
      switch (end) {
        case TChunkEnd::ReadFailed: return TLoopEnd::LaterReadFailed;
        case TChunkEnd::Fault: return TLoopEnd::FramingFault;
        default: return TLoopEnd::Finished;
      }
    }
  }

  const TConvInstructions& Instructions;
  TInputFile& Input;
  TOutputFile& Output;
  TLoopOptions Options;
  TRunHost& Host;
  TVariableOutput RecordOutput;
  std::size_t LongestRecord = 0;  // the room an output record may take
  std::size_t BlockBytes = 0;     // the blocks of the one-thread loop: where its writes end
  std::deque<std::int64_t> RecentEnds;  // record ends in the output, the last block's length of them
  std::int64_t WholeAtFailure = 0;
  std::int64_t InputLength = 0;
  std::int64_t RecordsRead = 0;
  std::int64_t RecordsWritten = 0;

  // Shared by the two threads, under Lock, besides those of the turns.
  TDescriptorWalker Walker;            // where the chunk after the last one framed starts
  std::int64_t ReadEnd = 0;            // the input read up to there, by the one-thread loop's reads
  std::int64_t FramedRecords = 0;      // the records of the chunks framed
  std::int64_t FaultOffset = -1;
  std::size_t Framed = 0;              // chunks framed
  std::size_t Counted = 0;             // chunks whose output offsets are known
  std::int64_t CountedOutput = 0;      // the output of those chunks
  std::size_t CallsToShow = 0;         // calls of chunks done and not yet shown
};

}  // namespace

std::optional<TLoopResult> RunVariableParallelLoop(const TConvInstructions& instructions, TInputFile& input,
                                                   TOutputFile& output, TRunHost& host,
                                                   const TLoopOptions& options) {
  return std::make_unique<TVariableParallelLoop>(instructions, input, output, host, options)->Run();
}

}  // namespace qorv
