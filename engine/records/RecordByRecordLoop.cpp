// SPDX-License-Identifier: Apache-2.0
// The record loop in its plainest form: one record at a time, each range in turn through the
// plain loops, messages shown as they are met. Kept as the reference of the block loop, for
// fixed-length records and for records framed by descriptor words.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "instructions/OutputRecord.h"
#include "records/GrowingBuffer.h"
#include "records/LineEnd.h"
#include "records/PlainRecord.h"
#include "records/RangePlan.h"
#include "records/RecordEnds.h"
#include "records/RecordFraming.h"
#include "records/RecordLoops.h"
#include "records/RecordSelector.h"

namespace qorv {

int ProgressAt(std::int64_t recordsRead, std::int64_t recordLength, std::int64_t inputLength) {
  if (inputLength <= 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(100, recordsRead * recordLength * 100 / inputLength));
}

std::size_t OutputBlockBytes(const TLoopOptions& options, std::size_t outputLength) {
  return std::max(options.BlockBytes, outputLength);
}

namespace {

class TRecordByRecord {
 public:
  TRecordByRecord(const TConvInstructions& instructions, TInputFile& input, TOutputFile& output,
                  TRunHost& host, const TLoopOptions& options)
      : Instructions(instructions), Input(input), Output(output), Host(host), FieldHost(host) {
    RecordLength = static_cast<std::size_t>(instructions.RecordLength);
    PlanRanges(instructions, Plans);
    LineEndLength = LineEndBytes(LineEndOf(instructions), LineEnd);
    Variable = IsVariableLength(instructions);
    const auto outputLength = static_cast<std::size_t>(LongestOutputRecord(instructions) + LineEndLength);
    ChunkBytes = options.ChunkBytes;
    BlockBytes = OutputBlockBytes(options, outputLength);
    InputBlock.reset(new std::uint8_t[ChunkBytes + RecordLength]);
    OutputBlock.reset(new std::uint8_t[BlockBytes + outputLength + 2]);
    if (Variable) Ends = std::make_unique<TRecordEnds>(BlockBytes);
  }

  TLoopResult Run() {
    TLoopResult result;
    result.End = Variable ? VariableLoop(result.FaultOffset) : Loop();
    result.RecordsRead = RecordsRead;
    result.RecordsWritten = RecordsWritten;
    if (Variable && result.End == TLoopEnd::WriteFailed) result.WholeOutput = Ends->WholeBefore(Output.FailedAt());
    if (result.End == TLoopEnd::Finished) result.LeftOver = std::move(LeftOver);
    return result;
  }

 private:
  TLoopEnd Loop() {
    InputLength = Input.Size();
    std::size_t held = 0;
    for (;;) {
      if (Host.StopRequested()) return Flush() ? TLoopEnd::Stopped : TLoopEnd::WriteFailed;
      held += Input.Read(InputBlock.get() + held, ChunkBytes);
      const std::size_t records = held / RecordLength;
      if (Input.Failed() && RecordsRead == 0 && records == 0) return TLoopEnd::FirstReadFailed;
      const std::uint8_t* record = InputBlock.get();
      for (std::size_t r = 0; r < records; ++r, record += RecordLength)
        if (!HandleRecord(record)) return TLoopEnd::WriteFailed;
      const std::size_t rest = held - records * RecordLength;
      std::memmove(InputBlock.get(), InputBlock.get() + records * RecordLength, rest);
      held = rest;
      if (Input.Failed()) return Flush() ? TLoopEnd::LaterReadFailed : TLoopEnd::WriteFailed;
      // A final piece shorter than a record is neither converted, written nor counted.
      if (Input.AtEnd()) {
        LeftOver.assign(InputBlock.get(), InputBlock.get() + held);
        return Flush() ? TLoopEnd::Finished : TLoopEnd::WriteFailed;
      }
    }
  }

  // Records after descriptor words, found by the walker in chunks read as the fixed-length loop
  // reads them; a chunk grows only to hold one record (or, from a pipe, one block) whole.
  TLoopEnd VariableLoop(std::int64_t& faultOffset) {
    InputLength = Input.Size();
    TDescriptorWalker walker(RecordFormatOf(Instructions), 0, Input.Seekable() ? InputLength : -1);
    TGrowingBuffer buffer(ChunkBytes);
    std::int64_t base = 0;
    for (;;) {
      TFrame frame;
      const bool atEnd = Input.AtEnd() && !Input.Failed();
      const TFrameStep step = walker.Next(buffer.Data(), base, buffer.Held(), atEnd, frame);
      if (step == TFrameStep::Record) {
        const std::uint8_t* data = buffer.Data() + (frame.Offset + DescriptorBytes - base);
        if (!HandleRecord(data, frame.Length, frame.Offset + DescriptorBytes + frame.Length))
          return TLoopEnd::WriteFailed;
        continue;
      }
      if (step == TFrameStep::Fault) faultOffset = walker.FaultOffset();
      if (step != TFrameStep::NeedMore) {
        const bool flushed = Flush();
        if (!flushed) return TLoopEnd::WriteFailed;
        return step == TFrameStep::End ? TLoopEnd::Finished : TLoopEnd::FramingFault;
      }
      if (Input.Failed()) {
        if (RecordsRead == 0) return TLoopEnd::FirstReadFailed;
        return Flush() ? TLoopEnd::LaterReadFailed : TLoopEnd::WriteFailed;
      }
      // Asked before each chunk is read, as the fixed-length loop asks: every record so far is
      // whole in the output.
      if (Host.StopRequested()) return Flush() ? TLoopEnd::Stopped : TLoopEnd::WriteFailed;
      base += static_cast<std::int64_t>(buffer.Drop(static_cast<std::size_t>(walker.Position() - base)));
      buffer.Fill(Input, ChunkBytes);
    }
  }

  // `endOffset`: the input offset after the record, from which the progress of a variable-length
  // record is counted.
  bool HandleRecord(const std::uint8_t* record, int length = -1, std::int64_t endOffset = 0) {
    ++RecordsRead;
    if (length < 0) length = static_cast<int>(RecordLength);
    if (RecordsRead % 100 == 0) {
      const int position =
          Variable ? ProgressAt(endOffset, 1, InputLength)
                   : ProgressAt(RecordsRead, static_cast<std::int64_t>(RecordLength), InputLength);
      if (position >= 0) Host.SetProgress(position);
    }
    if (!KeepsRecord(Instructions.Selector, record, length)) return true;

    FieldHost.Place.Record = RecordsRead;
    FieldHost.Place.Offset = Variable ? endOffset - length - DescriptorBytes
                                      : (RecordsRead - 1) * static_cast<std::int64_t>(RecordLength);
    std::uint8_t* out = OutputBlock.get() + OutputHeld;
    // Without a line end, a variable-length output record goes after an RDW of its own.
    const int head = Variable && LineEndLength == 0 ? DescriptorBytes : 0;
    int pos = head + ConvertPlainRecord(Plans.data(), Instructions.EntryCount, record, length, out + head,
                                        FieldHost, Instructions.Entries.data(), &FieldHost.Place);
    if (head > 0) PutRecordDescriptor(out, pos);
    out[pos] = LineEnd[0];
    out[pos + 1] = LineEnd[1];
    pos += LineEndLength;

    OutputHeld += static_cast<std::size_t>(pos);
    ++RecordsWritten;
    if (Variable) Ends->Add(Handed + static_cast<std::int64_t>(OutputHeld));
    return WriteFullBlock();
  }

  // Writes one whole block once the output holds one, keeping what lies beyond it.
  bool WriteFullBlock() {
    if (OutputHeld < BlockBytes) return true;
    const bool written = Output.Write(OutputBlock.get(), BlockBytes);
    Handed += static_cast<std::int64_t>(BlockBytes);
    if (written && Variable) Ends->NextBlock(Handed);
    OutputHeld -= BlockBytes;
    std::memcpy(OutputBlock.get(), OutputBlock.get() + BlockBytes, OutputHeld);
    return written;
  }

  bool Flush() {
    const bool written = Output.Write(OutputBlock.get(), OutputHeld);
    OutputHeld = 0;
    return written;
  }

  const TConvInstructions& Instructions;
  TInputFile& Input;
  TOutputFile& Output;
  TRunHost& Host;
  TFieldPlaceHost FieldHost;
  std::vector<TRangePlan> Plans;  // one per entry
  std::uint8_t LineEnd[2] = {};
  int LineEndLength = 0;
  bool Variable = false;
  std::size_t RecordLength = 0;
  std::size_t ChunkBytes = 0;
  // For a write that fails: where the block being filled starts in the output, and the ends of
  // the records of varying length not yet known written.
  std::int64_t Handed = 0;
  std::unique_ptr<TRecordEnds> Ends;
  std::size_t BlockBytes = 0;
  std::int64_t InputLength = 0;
  std::int64_t RecordsRead = 0;
  std::int64_t RecordsWritten = 0;
  std::unique_ptr<std::uint8_t[]> InputBlock;
  std::unique_ptr<std::uint8_t[]> OutputBlock;
  std::size_t OutputHeld = 0;
  std::vector<std::uint8_t> LeftOver;
};

}  // namespace

TLoopResult RunRecordByRecordLoop(const TConvInstructions& instructions, TInputFile& input,
                                  TOutputFile& output, TRunHost& host, const TLoopOptions& options) {
  return std::make_unique<TRecordByRecord>(instructions, input, output, host, options)->Run();
}

}  // namespace qorv
