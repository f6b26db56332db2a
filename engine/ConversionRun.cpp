// One conversion run: paths, opens, instructions, the record loop and the summary.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "BinaryNumber.h"
#include "ByteKernels.h"
#include "CharRange.h"
#include "Engine.h"
#include "FileIO.h"
#include "Messages.h"
#include "PackedDecimal.h"
#include "RangePlan.h"
#include "ZonedDecimal.h"

namespace qorv {
namespace {

// Input is read and output written in blocks of about this size, many records per system call;
// the memory of a run stays the same whatever the size of the files.
constexpr std::size_t BlockBytes = std::size_t{256} << 10;

class TRecordLoop {
 public:
  TRecordLoop(const TConvInstructions& instructions, TInputFile& input, TOutputFile& output,
              TRunHost& host)
      : Instructions(instructions), Input(input), Output(output), Host(host) {
    RecordLength = static_cast<std::size_t>(instructions.RecordLength);
    int maxOutput = 0;
    int consumed = 0;
    for (int i = 0; i < instructions.EntryCount; ++i) {
      Plans[i] = PlanRange(instructions.Entries[i], instructions.CaseOption);
      maxOutput += MaxOutputLength(Plans[i]);
      consumed += Plans[i].Length;
    }
    switch (instructions.LineEnd) {
      case 'd': LineEnd[0] = 0x0D; LineEnd[1] = 0x0A; LineEndLength = 2; break;
      case 'm': LineEnd[0] = 0x0D; LineEndLength = 1; break;
      case 'u': LineEnd[0] = 0x0A; LineEndLength = 1; break;
      default: break;
    }
    // The bytes outside the ranges are copied one for one; the ranges write at most their plans'
    // maximum; then the line end. No output record can outgrow this.
    MaxRecordOutput = static_cast<std::size_t>(instructions.RecordLength - consumed + maxOutput) + 2;
    // The most common instructions translate the whole record through one table: such records
    // are converted a batch at a time, with no per-record dispatch.
    WholeRecordTable = instructions.EntryCount == 1 && instructions.Selector.Enabled != '1' &&
                               Plans[0].Kind == TRangeKind::SingleByte && Plans[0].Start == 0 &&
                               Plans[0].Length == instructions.RecordLength
                           ? Plans[0].Table
                           : nullptr;
    // Each read asks for one whole block after the piece of a record carried over from the last,
    // and each write gives one whole block, so the file offsets of both stay block-aligned.
    InputBlock.reset(new std::uint8_t[BlockBytes + RecordLength]);
    OutputBlock.reset(new std::uint8_t[BlockBytes + MaxRecordOutput]);
  }

  enum class TEnd { Finished, FirstReadFailed, LaterReadFailed, WriteFailed };

  TEnd Run() {
    InputLength = Input.Size();
    std::size_t held = 0;
    for (;;) {
      held += Input.Read(InputBlock.get() + held, BlockBytes);
      const std::size_t records = held / RecordLength;
      if (Input.Failed() && RecordsRead == 0 && records == 0) return TEnd::FirstReadFailed;
      const std::uint8_t* record = InputBlock.get();
      if (WholeRecordTable != nullptr) {
        if (!HandleWholeRecords(record, records)) return TEnd::WriteFailed;
      } else {
        for (std::size_t r = 0; r < records; ++r, record += RecordLength)
          if (!HandleRecord(record)) return TEnd::WriteFailed;
      }
      const std::size_t rest = held - records * RecordLength;
      std::memmove(InputBlock.get(), InputBlock.get() + records * RecordLength, rest);
      held = rest;
      if (Input.Failed()) return Flush() ? TEnd::LaterReadFailed : TEnd::WriteFailed;
      // A final piece shorter than a record is neither converted, written nor counted.
      if (Input.AtEnd()) return Flush() ? TEnd::Finished : TEnd::WriteFailed;
    }
  }

  std::int64_t RecordsRead = 0;
  std::int64_t RecordsWritten = 0;

 private:
  bool Selected(const std::uint8_t* record) const {
    const TRecordSelector& selector = Instructions.Selector;
    const std::uint8_t* field = record + selector.StartColumn - 1;
    for (int i = 0; i < selector.KeyLength; ++i) {
      if (selector.KeyBytes[i] != field[i]) return false;
      if (selector.KeyBytes[i] == 0) return true;
    }
    return true;
  }

  // The progress at the given count of records read.
  void ReportProgress(std::int64_t recordsRead) {
    if (InputLength <= 0) return;  // a pipe has no size to measure against
    const std::int64_t handled = recordsRead * static_cast<std::int64_t>(RecordLength);
    Host.SetProgress(static_cast<int>(std::min<std::int64_t>(100, handled * 100 / InputLength)));
  }

  // Counts records read, with the progress at every hundredth of them.
  void CountRead(std::int64_t count) {
    const std::int64_t before = RecordsRead;
    RecordsRead += count;
    for (std::int64_t at = (before / 100 + 1) * 100; at <= RecordsRead; at += 100) ReportProgress(at);
  }

  bool HandleWholeRecords(const std::uint8_t* records, std::size_t count) {
    const std::size_t stride = RecordLength + static_cast<std::size_t>(LineEndLength);
    while (count > 0) {
      // Fill the output block to its end and at most one record past it.
      const std::size_t batch = std::min(count, (BlockBytes - OutputHeld) / stride + 1);
      std::uint8_t* out = OutputBlock.get() + OutputHeld;
      TranslateRecords(records, RecordLength, batch, out, stride, *WholeRecordTable);
      if (LineEndLength > 0) {
        for (std::size_t r = 0; r < batch; ++r) {
          std::uint8_t* end = out + r * stride + RecordLength;
          end[0] = LineEnd[0];
          if (LineEndLength == 2) end[1] = LineEnd[1];
        }
      }
      CountRead(static_cast<std::int64_t>(batch));
      RecordsWritten += static_cast<std::int64_t>(batch);
      OutputHeld += batch * stride;
      if (!WriteFullBlock()) return false;
      records += batch * RecordLength;
      count -= batch;
    }
    return true;
  }

  bool HandleRecord(const std::uint8_t* record) {
    CountRead(1);
    if (Instructions.Selector.Enabled == '1' && !Selected(record)) return true;

    std::uint8_t* out = OutputBlock.get() + OutputHeld;
    int in = 0;
    int pos = 0;
    for (int i = 0; i < Instructions.EntryCount; ++i) {
      const TRangePlan& plan = Plans[i];
      const int gap = plan.Start - in;
      if (gap > 0) {
        std::memcpy(out + pos, record + in, static_cast<std::size_t>(gap));
        pos += gap;
        in = plan.Start;
      }
      switch (plan.Kind) {
        case TRangeKind::Packed:
          pos = ConvertPackedRange(record, plan.Length, plan.PackedKind, in, out, pos,
                                   plan.Decimals, Host);
          break;
        case TRangeKind::Zoned:
          pos = ConvertZonedRange(record, plan.Length, in, out, pos, plan.Decimals, Host);
          break;
        case TRangeKind::Binary:
          pos = ConvertBinaryRange(record, plan.Length, plan.BinarySigned, in, out, pos,
                                   plan.Decimals);
          break;
        default:
          pos = ConvertPlannedCharRange(plan, record, out, pos);
          break;
      }
      in += plan.Length;
    }
    const int rest = static_cast<int>(RecordLength) - in;
    if (rest > 0) {
      std::memcpy(out + pos, record + in, static_cast<std::size_t>(rest));
      pos += rest;
    }
    // Both line-end bytes are stored whatever the length (the buffer has room for them): no loop
    // for the compiler to turn into a call per record.
    out[pos] = LineEnd[0];
    out[pos + 1] = LineEnd[1];
    pos += LineEndLength;

    OutputHeld += static_cast<std::size_t>(pos);
    ++RecordsWritten;
    return WriteFullBlock();
  }

  // Writes one whole block once the output holds one, keeping what lies beyond it.
  bool WriteFullBlock() {
    if (OutputHeld < BlockBytes) return true;
    const bool written = Output.Write(OutputBlock.get(), BlockBytes);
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
  std::size_t RecordLength = 0;
  TRangePlan Plans[MaxEntries];
  std::uint8_t LineEnd[2] = {};
  int LineEndLength = 0;
  std::size_t MaxRecordOutput = 0;
  const TDirectTable* WholeRecordTable = nullptr;
  std::int64_t InputLength = 0;
  std::unique_ptr<std::uint8_t[]> InputBlock;
  std::unique_ptr<std::uint8_t[]> OutputBlock;
  std::size_t OutputHeld = 0;
};

std::string Summary(std::int64_t read, std::int64_t written) {
  std::string text(MsgSummaryRead);
  text += std::to_string(read);
  text += MsgSummaryWritten;
  text += std::to_string(written);
  text += MsgSummaryEnd;
  return text;
}

}  // namespace

TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host) {
  if (outputPath.empty()) return host.ShowRunMessage(MsgOutputPathEmpty), TRunStatus::Failed;
  if (inputPath.empty()) return host.ShowRunMessage(MsgInputPathEmpty), TRunStatus::Failed;
  if (instructionPath.empty())
    return host.ShowRunMessage(MsgInstructionPathEmpty), TRunStatus::Failed;

  // Each file closes itself on every path out of here, after the message that ends the run; the
  // explicit closes of a run that reaches its record loop keep the order instruction file, input
  // file, output file, and let the output's close be checked before the summary.
  TInstructionFile instructionFile;
  if (!instructionFile.Open(std::string(instructionPath)))
    return host.ShowRunMessage(MsgInstructionOpenFailed), TRunStatus::Failed;
  TInputFile input;
  if (!input.Open(std::string(inputPath)))
    return host.ShowRunMessage(MsgInputOpenFailed), TRunStatus::Failed;
  // Opening the output empties it, so an output that is one of the two files being read would be
  // lost before a byte of it was read.
  const std::string output(outputPath);
  TFileIdentity outputIdentity;
  if (IdentifyPath(output, outputIdentity) &&
      (outputIdentity == input.Identity() || outputIdentity == instructionFile.Identity()))
    return host.ShowRunMessage(MsgOutputIsSourceFile), TRunStatus::Failed;
  TOutputFile outputFile;
  if (!outputFile.Open(output))
    return host.ShowRunMessage(MsgOutputOpenFailed), TRunStatus::Failed;

  auto instructions = std::make_unique<TConvInstructions>();
  ReadInstructions(instructionFile.Stream(), *instructions, host);
  if (!CheckInstructions(*instructions, host))
    return host.ShowRunMessage(MsgInstructionsInvalid), TRunStatus::Failed;

  TRecordLoop loop(*instructions, input, outputFile, host);
  const TRecordLoop::TEnd end = loop.Run();
  instructionFile.Close();
  input.Close();
  const bool closed = outputFile.Close();
  if (end == TRecordLoop::TEnd::FirstReadFailed) {
    host.ShowRunMessage(MsgInputReadFailed);
    return TRunStatus::Failed;
  }
  if (end == TRecordLoop::TEnd::WriteFailed || !closed) {
    host.ShowRunMessage(MsgOutputWriteFailed);
    return TRunStatus::Failed;
  }
  if (end == TRecordLoop::TEnd::LaterReadFailed) host.ShowRunMessage(MsgInputReadFailed);
  host.SetProgress(100);
  host.ShowRunMessage(Summary(loop.RecordsRead, loop.RecordsWritten));
  return end == TRecordLoop::TEnd::Finished ? TRunStatus::Completed : TRunStatus::Failed;
}

}  // namespace qorv
