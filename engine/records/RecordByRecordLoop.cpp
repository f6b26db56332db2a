// The record loop in its plainest form: one record at a time, each range in turn through the
// plain loops, messages shown as they are met. Kept as the reference of the block loop.

#include <algorithm>
#include <cstring>
#include <memory>

#include "fields/BinaryNumber.h"
#include "fields/ByteKernels.h"
#include "fields/PackedDecimal.h"
#include "records/RangePlan.h"
#include "records/RecordLoops.h"
#include "records/RecordSelector.h"
#include "fields/ZonedDecimal.h"

namespace qorv {

int ProgressAt(std::int64_t recordsRead, std::int64_t recordLength, std::int64_t inputLength) {
  if (inputLength <= 0) return -1;
  return static_cast<int>(std::min<std::int64_t>(100, recordsRead * recordLength * 100 / inputLength));
}

std::size_t OutputBlockBytes(const TLoopOptions& options, std::size_t outputLength) {
  return std::max(options.BlockBytes, outputLength);
}

namespace {

// A character range through the plain loops; returns the new output position.
int ConvertPlainCharRange(const TRangePlan& plan, const std::uint8_t* record, std::uint8_t* output,
                          int outputPos) {
  const std::uint8_t* in = record + plan.Start;
  std::uint8_t* out = output + outputPos;
  const auto length = static_cast<std::size_t>(plan.Length);
  switch (plan.Kind) {
    case TRangeKind::SingleByte:
      TranslateBytesPlain(in, length, out, *plan.Table);
      return outputPos + plan.Length;
    case TRangeKind::Kanji:
      if (plan.Kanji.ToSjis) {
        JisToSjisBytesPlain(in, length & ~std::size_t{1}, out, plan.Kanji.InputMask);
      } else {
        for (std::size_t i = 0; i < (length & ~std::size_t{1}); ++i)
          out[i] = (in[i] & plan.Kanji.InputMask) ^ 0x80;  // JisToEuc
      }
      if (length % 2 != 0) out[length - 1] = in[length - 1];
      return outputPos + plan.Length;
    default:
      return outputPos;  // an EBCDIC range into any target but "jis" writes nothing
  }
}

// Hands the messages of one range of one record to the host with their place.
class TFieldPlaceHost final : public TRunHost {
 public:
  explicit TFieldPlaceHost(TRunHost& host) : Host(host) { Place.Kind = TPlaceKind::Field; }
  void ShowRunMessage(std::string_view text) override { Host.ShowPlacedMessage(text, Place); }
  void SetProgress(int position) override { Host.SetProgress(position); }
  TMessagePlace Place;

 private:
  TRunHost& Host;
};

class TRecordByRecord {
 public:
  TRecordByRecord(const TConvInstructions& instructions, TInputFile& input, TOutputFile& output,
                  TRunHost& host, const TLoopOptions& options)
      : Instructions(instructions), Input(input), Output(output), Host(host), FieldHost(host) {
    RecordLength = static_cast<std::size_t>(instructions.RecordLength);
    int recordOutput = instructions.RecordLength;
    for (int i = 0; i < instructions.EntryCount; ++i) {
      Plans[i] = PlanRange(instructions.Entries[i], instructions.CaseOption);
      recordOutput += MaxOutputLength(Plans[i]) - Plans[i].Length;
    }
    switch (instructions.LineEnd) {
      case 'd': LineEnd[0] = 0x0D; LineEnd[1] = 0x0A; LineEndLength = 2; break;
      case 'm': LineEnd[0] = 0x0D; LineEndLength = 1; break;
      case 'u': LineEnd[0] = 0x0A; LineEndLength = 1; break;
      default: break;
    }
    const auto outputLength = static_cast<std::size_t>(recordOutput + LineEndLength);
    ChunkBytes = options.ChunkBytes;
    BlockBytes = OutputBlockBytes(options, outputLength);
    InputBlock.reset(new std::uint8_t[ChunkBytes + RecordLength]);
    OutputBlock.reset(new std::uint8_t[BlockBytes + outputLength + 2]);
  }

  TLoopResult Run() {
    TLoopResult result;
    result.End = Loop();
    result.RecordsRead = RecordsRead;
    result.RecordsWritten = RecordsWritten;
    if (result.End == TLoopEnd::Finished) result.LeftOver = std::move(LeftOver);
    return result;
  }

 private:
  TLoopEnd Loop() {
    InputLength = Input.Size();
    std::size_t held = 0;
    for (;;) {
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

  bool HandleRecord(const std::uint8_t* record) {
    ++RecordsRead;
    if (RecordsRead % 100 == 0) {
      const int position = ProgressAt(RecordsRead, static_cast<std::int64_t>(RecordLength), InputLength);
      if (position >= 0) Host.SetProgress(position);
    }
    if (Instructions.Selector.Enabled == '1' && !CarriesKey(Instructions.Selector, record)) return true;

    FieldHost.Place.Record = RecordsRead;
    FieldHost.Place.Offset = (RecordsRead - 1) * static_cast<std::int64_t>(RecordLength);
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
      FieldHost.Place.Entry = &Instructions.Entries[i];
      FieldHost.Place.Bytes = record + in;
      FieldHost.Place.ByteCount = static_cast<std::size_t>(plan.Length);
      switch (plan.Kind) {
        case TRangeKind::Packed:
          pos = ConvertPackedRange(record, plan.Length, plan.PackedKind, in, out, pos,
                                   plan.Decimals, FieldHost);
          break;
        case TRangeKind::Zoned:
          pos = ConvertZonedRange(record, plan.Length, in, out, pos, plan.Decimals, FieldHost);
          break;
        case TRangeKind::Binary:
          pos = ConvertBinaryRange(record, plan.Length, plan.BinarySigned, in, out, pos,
                                   plan.Decimals);
          break;
        default:
          pos = ConvertPlainCharRange(plan, record, out, pos);
          break;
      }
      in += plan.Length;
    }
    const int rest = static_cast<int>(RecordLength) - in;
    if (rest > 0) {
      std::memcpy(out + pos, record + in, static_cast<std::size_t>(rest));
      pos += rest;
    }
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
  TFieldPlaceHost FieldHost;
  TRangePlan Plans[MaxEntries];
  std::uint8_t LineEnd[2] = {};
  int LineEndLength = 0;
  std::size_t RecordLength = 0;
  std::size_t ChunkBytes = 0;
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
