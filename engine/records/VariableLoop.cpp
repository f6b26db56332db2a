// SPDX-License-Identifier: Apache-2.0
// The block loop over records after descriptor words. The walker finds the records of a chunk;
// those that hold every range (the layout's end or more) and that the selector keeps are gathered
// a batch at a time, the layout's bytes at a fixed stride, and converted segment by segment as
// fixed-length records are; then the records are put out in file order: progress, messages and
// output, each an RDW or a line end, the converted layout, the bytes beyond it. A record that ends
// before the layout's end is batched too when it ends at a range's end or between ranges, with the
// layout up to the last range it holds; one that ends inside a range goes through the reference
// conversion at its turn. A full block of output is
// written on a second thread while the next one fills; what the records show is held back until
// the write of the block before theirs is known to have gone through, so the host sees what a
// record-by-record run shows, up to the record after which a write failed.

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "records/BlockConverter.h"
#include "records/BlockWriter.h"
#include "records/BufferArea.h"
#include "records/GrowingBuffer.h"
#include "records/HeldCalls.h"
#include "records/LayoutBatch.h"
#include "records/RecordEnds.h"
#include "records/RecordFraming.h"
#include "records/RecordLoops.h"
#include "records/RecordSelector.h"
#include "records/VariableOutput.h"

namespace qorv {
namespace {

// Frames walked before a batch is put out, whatever number of them the batch converts.
constexpr std::size_t MaxGroupFrames = 4 * TBlockConverter::MaxBatchRecords;

// Whether full blocks are written on a thread of their own.
bool WritesInBackground(const TLoopOptions& options) {
  return options.Threads == TThreads::Always ||
         (options.Threads == TThreads::Auto && std::thread::hardware_concurrency() >= 2);
}

class TVariableLoop {
 public:
  TVariableLoop(const TConvInstructions& instructions, TInputFile& input, TOutputFile& output,
                TRunHost& host, const TLoopOptions& options)
      : Instructions(instructions), Input(input), Output(output), Host(host), RecordOutput(instructions) {
    const std::size_t outputLength =
        RecordOutput.LongestRecord() + static_cast<std::size_t>(RecordOutput.LineEndLength());
    ChunkBytes = options.ChunkBytes;
    BlockBytes = OutputBlockBytes(options, outputLength);
    const std::size_t blockBytes = BlockBytes + outputLength + 2;
    const std::size_t inputBytes = TGrowingBuffer::FirstCapacity(ChunkBytes);
    // An input as long as the buffers fills them as it is read and converted.
    const bool filled = input.Size() >= static_cast<std::int64_t>(2 * blockBytes + inputBytes);
    Buffers.emplace(std::initializer_list<std::size_t>{blockBytes, blockBytes, inputBytes}, filled);
    OutputBlocks[0] = Buffers->Buffer(0);
    OutputBlocks[1] = Buffers->Buffer(1);
    Writer = std::make_unique<TBlockWriter>(output, WritesInBackground(options));
    Ends = std::make_unique<TRecordEnds>(BlockBytes);
    if (RecordOutput.Layout() > 0) Batch = std::make_unique<TLayoutBatch>(instructions, options.Kernels);
    Group.reserve(MaxGroupFrames);
  }

  TLoopResult Run() {
    TLoopResult result;
    result.End = Loop(result.FaultOffset);
    result.RecordsRead = RecordsRead;
    result.RecordsWritten = RecordsWritten;
    if (result.End == TLoopEnd::WriteFailed) result.WholeOutput = Ends->WholeBefore(Output.FailedAt());
    return result;
  }

 private:
  // A record of the group being walked: where its data lies, how long it is, its end in the
  // input, and its place in the batch (-1: not kept, -2: kept, converted at its turn).
  struct TGroupRecord {
    const std::uint8_t* Data;
    std::int32_t Length;
    std::int32_t Slot;
    std::int64_t End;
  };
  static constexpr std::int32_t NotKept = -1;
  static constexpr std::int32_t Alone = TLayoutBatch::Alone;

  TLoopEnd Loop(std::int64_t& faultOffset) {
    InputLength = Input.Size();
    TDescriptorWalker walker(RecordFormatOf(Instructions), 0, Input.Seekable() ? InputLength : -1);
    TGrowingBuffer buffer(ChunkBytes, Buffers->Buffer(2));
    std::int64_t base = 0;
    for (;;) {
      TFrame frame;
      const bool atEnd = Input.AtEnd() && !Input.Failed();
      Group.clear();
      TFrameStep step;
      while ((step = walker.Next(buffer.Data(), base, buffer.Held(), atEnd, frame)) == TFrameStep::Record) {
        const std::uint8_t* data = buffer.Data() + (frame.Offset + DescriptorBytes - base);
        const bool kept = KeepsRecord(Instructions.Selector, data, frame.Length);
        std::int32_t slot = kept ? Alone : NotKept;
        if (kept && Batch) slot = Batch->Add(data, frame.Length);
        Group.push_back({data, frame.Length, slot, frame.Offset + DescriptorBytes + frame.Length});
        if ((Batch && Batch->Full()) || Group.size() == MaxGroupFrames) break;
      }
      if (!PutOutGroup()) return TLoopEnd::WriteFailed;
      if (step == TFrameStep::Record) continue;
      if (step == TFrameStep::Fault) faultOffset = walker.FaultOffset();
      if (step != TFrameStep::NeedMore) {
        if (!Finish()) return TLoopEnd::WriteFailed;
        return step == TFrameStep::End ? TLoopEnd::Finished : TLoopEnd::FramingFault;
      }
      if (Input.Failed()) {
        if (RecordsRead == 0) return TLoopEnd::FirstReadFailed;
        return Finish() ? TLoopEnd::LaterReadFailed : TLoopEnd::WriteFailed;
      }
      // Asked before each chunk is read, where the record-by-record loop asks.
      if (Host.StopRequested()) return Finish() ? TLoopEnd::Stopped : TLoopEnd::WriteFailed;
      base += static_cast<std::int64_t>(buffer.Drop(static_cast<std::size_t>(walker.Position() - base)));
      buffer.Fill(Input, ChunkBytes);
    }
  }

  // Converts the batch of the group, then puts out every record of the group in order, as the
  // record-by-record loop does. False when a block was not written.
  bool PutOutGroup() {
    if (Batch) Batch->Convert();
    for (const TGroupRecord& record : Group) {
      ++RecordsRead;
      Held.At(RecordsRead, record.End - record.Length - DescriptorBytes);
      if (RecordsRead % 100 == 0) {
        const int position = ProgressAt(record.End, 1, InputLength);
        if (position >= 0) Held.HoldProgress(position);
      }
      if (record.Slot == NotKept) continue;
      const int pos = RecordOutput.Put(record.Data, record.Length, record.Slot, Batch.get(), Held,
                                       OutputBlocks[Filling] + OutputHeld);
      OutputHeld += static_cast<std::size_t>(pos);
      ++RecordsWritten;
      Ends->Add(Handed + static_cast<std::int64_t>(OutputHeld));
      if (OutputHeld >= BlockBytes && !HandOverBlock()) return false;
    }
    return true;
  }

  // The block being filled is full, after the record just put out: once the block before it is
  // written, shows what the records since then show and hands this one over, the bytes beyond it
  // going to the front of the other block. False when the block before was not written.
  bool HandOverBlock() {
    if (!Writer->Wait()) return false;
    ShowCalls();
    std::uint8_t* full = OutputBlocks[Filling];
    Writer->Write(full, BlockBytes);
    Ends->NextBlock(Handed);  // the blocks before this one are written
    Handed += static_cast<std::int64_t>(BlockBytes);
    Filling ^= 1;
    OutputHeld -= BlockBytes;
    std::memcpy(OutputBlocks[Filling], full + BlockBytes, OutputHeld);
    return true;
  }

  // The end of the records: once the last full block is written, what is left to show, then the
  // last piece of a block.
  bool Finish() {
    if (!Writer->Wait()) return false;
    ShowCalls();
    Writer->Write(OutputBlocks[Filling], OutputHeld);
    OutputHeld = 0;
    return Writer->Wait();
  }

  void ShowCalls() {
    Held.Show(Host, 0);
    Held.Clear();
  }

  const TConvInstructions& Instructions;
  TInputFile& Input;
  TOutputFile& Output;
  TRunHost& Host;
  THeldCalls Held;  // what the records put out since the last block handed over show
  TVariableOutput RecordOutput;
  std::size_t ChunkBytes = 0;
  std::size_t BlockBytes = 0;
  // For a write that fails: where the block being filled starts in the output, and the ends of
  // the records not yet known written.
  std::int64_t Handed = 0;
  std::unique_ptr<TRecordEnds> Ends;
  std::int64_t InputLength = 0;
  std::int64_t RecordsRead = 0;
  std::int64_t RecordsWritten = 0;
  std::unique_ptr<TLayoutBatch> Batch;  // none without ranges
  std::vector<TGroupRecord> Group;
  // Two blocks of output: one being filled (with room for a record that runs past its end), the
  // other being written.
  std::optional<TBufferArea> Buffers;  // the blocks and the input's first area
  std::uint8_t* OutputBlocks[2] = {};
  int Filling = 0;
  std::size_t OutputHeld = 0;
  std::unique_ptr<TBlockWriter> Writer;  // last, so that it stops before the blocks go
};

}  // namespace

TLoopResult RunVariableBlockLoop(const TConvInstructions& instructions, TInputFile& input,
                                 TOutputFile& output, TRunHost& host, const TLoopOptions& options) {
  return std::make_unique<TVariableLoop>(instructions, input, output, host, options)->Run();
}

}  // namespace qorv
