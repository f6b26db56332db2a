// SPDX-License-Identifier: Apache-2.0
// The block loop on the calling thread: input read in large chunks, selected records converted
// segment by segment in batches, output written in whole blocks at block-aligned offsets, the host
// calls made in the order of a record-by-record run. Where a second core pays, the parallel loop
// takes the run instead.

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "instructions/RecordRules.h"
#include "records/BlockConverter.h"
#include "records/BufferArea.h"
#include "records/ParallelLoop.h"
#include "records/RecordLoops.h"
#include "records/RecordPicker.h"
#include "records/RunJournal.h"
#include "records/VariableParallelLoop.h"

namespace qorv {
namespace {

class TBlockLoop {
 public:
  TBlockLoop(const TConvInstructions& instructions, TInputFile& input, TOutputFile& output,
             TRunHost& host, const TLoopOptions& options)
      : Input(input),
        Output(output),
        Host(host),
        Converter(instructions, options.Kernels),
        Picker(instructions, ChunkBytesOf(instructions, options)),
        Journal(host, instructions, input.Size()) {
    RecordLength = static_cast<std::size_t>(instructions.RecordLength);
    OutputLength = static_cast<std::size_t>(Converter.Plan().OutputLength);
    BlockBytes = OutputBlockBytes(options, OutputLength);
    ChunkBytes = ChunkBytesOf(instructions, options);
    // Batches of long records run past the block they fill, into the blocks after it.
    if (options.LeastChunkRecords > 1 && OutputLength > 0)
      LeastBatch = std::min({options.LeastChunkRecords, TBlockConverter::MaxBatchRecords,
                             std::max<std::size_t>(1, MostBatchBytes / OutputLength)});
    const std::size_t blockBytes = BlockBytes + LeastBatch * OutputLength;
    const std::size_t chunkBytes = ChunkBytes + RecordLength + BatchPad;
    // An input as long as both buffers fills them as it is read and converted.
    const bool filled = input.Size() >= static_cast<std::int64_t>(blockBytes + chunkBytes);
    Buffers.emplace(std::initializer_list<std::size_t>{blockBytes, chunkBytes}, filled);
    Block = Buffers->Buffer(0);
    Chunk = Buffers->Buffer(1);
  }

  TLoopResult Run() {
    TLoopResult result;
    result.End = Loop();
    result.RecordsRead = Journal.RecordsRead();
    result.RecordsWritten = RecordsWritten;
    if (result.End == TLoopEnd::Finished) result.LeftOver = std::move(LeftOver);
    return result;
  }

 private:
  // The output of a batch of long records, at most (and their input in a chunk).
  static constexpr std::size_t MostBatchBytes = std::size_t{1} << 20;

  // ChunkBytes, or at least LeastChunkRecords records as far as they fit in MostBatchBytes.
  static std::size_t ChunkBytesOf(const TConvInstructions& instructions, const TLoopOptions& options) {
    const auto length = static_cast<std::size_t>(instructions.RecordLength);
    const std::size_t least = std::min(options.LeastChunkRecords, MostBatchBytes / length);
    return least > 1 ? std::max(options.ChunkBytes, least * length) : options.ChunkBytes;
  }

  TLoopEnd Loop() {
    std::uint8_t* const chunk = Chunk;
    std::size_t held = 0;
    std::int64_t first = 0;
    for (;;) {
      // Every record converted so far is whole in the block being filled: flushed, it ends the
      // output at a record's end.
      if (Host.StopRequested()) return Flush() ? TLoopEnd::Stopped : TLoopEnd::WriteFailed;
      held += Input.Read(chunk + held, ChunkBytes);
      // The read-ahead past the last record meets zeros, never unset bytes.
      std::memset(chunk + held, 0, BatchPad);
      const std::size_t records = held / RecordLength;
      if (Input.Failed() && first == 0 && records == 0) return TLoopEnd::FirstReadFailed;
      if (!ConvertChunk(chunk, records, first)) return TLoopEnd::WriteFailed;
      first += static_cast<std::int64_t>(records);
      const std::size_t rest = held - records * RecordLength;
      std::memmove(chunk, chunk + records * RecordLength, rest);
      held = rest;
      if (Input.Failed()) return Flush() ? TLoopEnd::LaterReadFailed : TLoopEnd::WriteFailed;
      // A final piece shorter than a record is neither converted, written nor counted.
      if (Input.AtEnd()) {
        LeftOver.assign(chunk, chunk + held);
        return Flush() ? TLoopEnd::Finished : TLoopEnd::WriteFailed;
      }
    }
  }

  // Converts the `count` whole records of a chunk whose first is record number `first`, in
  // batches that fill the block (the last record possibly running into the next; a batch of long
  // records may fill several), writing each block filled and showing what comes of each stretch.
  // False when a block was not written.
  bool ConvertChunk(const std::uint8_t* records, std::size_t count, std::int64_t first) {
    std::size_t next = 0;
    while (next < count) {
      // Output records of no bytes (every range left out, no line end) never fill a block.
      const std::size_t room = OutputLength == 0 ? TBlockConverter::MaxBatchRecords
                                                 : (BlockBytes - Held + OutputLength - 1) / OutputLength;
      const TRecordPicker::TBatch batch = Picker.Take(
          records, count, next, std::min(std::max(room, LeastBatch), TBlockConverter::MaxBatchRecords), first);
      if (batch.Taken > 0) {
        const std::size_t before = Held;
        Converter.Convert(batch.In, batch.Taken, Block + Held, batch.First, batch.Numbers,
                          first, Events, &EventBytes);
        RecordsWritten += static_cast<std::int64_t>(batch.Taken);
        Held += batch.Taken * OutputLength;
        std::size_t written = 0;
        while (Held - written >= BlockBytes) {
          // The record of the batch whose output completes this block.
          const std::size_t index = (written + BlockBytes - before - 1) / OutputLength;
          const std::int64_t last = batch.Numbers != nullptr ? batch.Numbers[index]
                                                             : batch.First + static_cast<std::int64_t>(index);
          const bool ok = Output.Write(Block + written, BlockBytes);
          Writes.push_back({last, ok});
          written += BlockBytes;
          if (!ok) break;  // the run ends at this block: nothing is written after it
        }
        if (written > 0) {
          Held -= written;
          std::memmove(Block, Block + written, Held);
        }
      }
      next = batch.End;
      if ((!Writes.empty() || next == count) &&
          !Journal.Commit(Events, EventBytes, first, Writes, first + static_cast<std::int64_t>(next) - 1))
        return false;
    }
    return true;
  }

  bool Flush() { return Output.Write(Block, Held); }

  TInputFile& Input;
  TOutputFile& Output;
  TRunHost& Host;
  TBlockConverter Converter;
  TRecordPicker Picker;
  TRunJournal Journal;
  std::size_t RecordLength = 0;
  std::size_t OutputLength = 0;
  std::size_t BlockBytes = 0;
  std::size_t ChunkBytes = 0;
  std::size_t LeastBatch = 1;  // records of a batch at least, where a chunk holds them
  std::optional<TBufferArea> Buffers;
  std::uint8_t* Block = nullptr;  // the block being filled, with room for a batch past it
  std::uint8_t* Chunk = nullptr;  // the input being converted, with room for a record's piece
  std::size_t Held = 0;                    // bytes of it filled
  std::int64_t RecordsWritten = 0;
  std::vector<TFieldEvent> Events;
  std::vector<std::uint8_t> EventBytes;  // the input bytes of the fields of Events
  std::deque<TWritePoint> Writes;
  std::vector<std::uint8_t> LeftOver;
};

}  // namespace

TLoopResult RunBlockLoop(const TConvInstructions& instructions, TInputFile& input,
                         TOutputFile& output, TRunHost& host, const TLoopOptions& options) {
  if (ParallelLoopPays(instructions, input, output, options)) {
    if (const std::optional<TLoopResult> result =
            IsVariableLength(instructions) ? RunVariableParallelLoop(instructions, input, output, host, options)
                                             : RunParallelLoop(instructions, input, output, host, options))
      return *result;
  }
  if (IsVariableLength(instructions)) return RunVariableBlockLoop(instructions, input, output, host, options);
  return std::make_unique<TBlockLoop>(instructions, input, output, host, options)->Run();
}

}  // namespace qorv
