// The run back to the host: paths, opens, the checks of both directions, the record loop over the
// PC records and the summary, as a run into the PC has them.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "files/FileIO.h"
#include "Messages.h"
#include "records/PcRecordReader.h"
#include "records/RecordSelector.h"
#include "records/ReversePlan.h"
#include "records/ReverseRecord.h"
#include "ToHost.h"

namespace qorv {
namespace {

constexpr std::size_t OutputBlockBytes = std::size_t{256} << 10;
// Progress, and the host's stop request, every this many records.
constexpr std::int64_t RecordsPerProgress = 100;

std::string Summary(std::int64_t read, std::int64_t written) {
  return std::string(MsgSummaryRead) + std::to_string(read) + std::string(MsgSummaryWritten) +
         std::to_string(written) + std::string(MsgSummaryEnd);
}

// What a run holds open. The destructors of the files close them when OpenRun refuses the run
// halfway.
struct TOpenedRun {
  TInstructionFile InstructionFile;
  TInputFile Input;
  TOutputFile Output;
  std::unique_ptr<TConvInstructions> Instructions = std::make_unique<TConvInstructions>();
};

// Goes from the cheapest test to the dearest, and shows a message before each return of false, so
// the caller adds none.
bool OpenRun(std::string_view hostPath, std::string_view pcPath, std::string_view instructionPath,
             bool writes, TRunHost& host, TOpenedRun& run) {
  if (writes && hostPath.empty()) return host.ShowRunMessage(MsgOutputPathEmpty), false;
  if (pcPath.empty()) return host.ShowRunMessage(MsgInputPathEmpty), false;
  if (instructionPath.empty()) return host.ShowRunMessage(MsgInstructionPathEmpty), false;
  if (!run.InstructionFile.Open(std::string(instructionPath)))
    return host.ShowRunMessage(MsgInstructionOpenFailed), false;
  if (!run.Input.Open(std::string(pcPath))) return host.ShowRunMessage(MsgInputOpenFailed), false;
  const std::string output(hostPath);
  TFileIdentity identity;
  // This must come before the output is opened, since opening creates a missing file. An output
  // that does not exist yet has no identity and cannot be one of the sources.
  if (writes && IdentifyPath(output, identity) &&
      (identity == run.Input.Identity() || identity == run.InstructionFile.Identity()))
    return host.ShowRunMessage(MsgOutputIsSourceFile), false;
  // An existing output is emptied only when the loop writes, so a refused run leaves it as it was.
  if (!writes)
    run.Output.OpenDiscarding();
  else if (!run.Output.Open(output))
    return host.ShowRunMessage(MsgOutputOpenFailed), false;
  ReadInstructions(run.InstructionFile.Stream(), *run.Instructions, host);
  // Both checks run before either result is tested, so the user sees the messages of both in one
  // run.
  const bool checked = CheckInstructions(*run.Instructions, host);
  const bool reversible = CheckReverse(*run.Instructions, host);
  if (!checked || !reversible) return host.ShowRunMessage(MsgInstructionsInvalid), false;
  return true;
}

std::string LineCut(std::int64_t line, std::int64_t column) {
  return std::string(MsgPcLineCutBefore) + std::to_string(line) + std::string(MsgPcLineCutMiddle) +
         std::to_string(column) + std::string(MsgPcLineCutAfter);
}

enum class TEnd { Finished, ReadFailed, WriteFailed, Stopped };

// Read counts the PC records taken, Written those the selector kept. Written goes up when a record
// enters the block, before the block is written.
struct TLoop {
  TEnd End = TEnd::Finished;
  std::int64_t Read = 0;
  std::int64_t Written = 0;
};

// Record by record: each PC record built into its host record in an output block, written when
// the block is full.
TLoop RunLoop(const TConvInstructions& instructions, const TReverseLayout& layout, TInputFile& input,
              TOutputFile& output, TRunHost& host, TPcRecordReader& reader) {
  TLoop loop;
  const std::size_t hostLength = static_cast<std::size_t>(layout.HostLength);
  // A host length of 80 gives 262144 / 80 = 3276 records to a block; one longer than the block
  // size still gets a block of one record. The length must be above 0, as it divides here.
  const std::size_t blockRecords = std::max<std::size_t>(1, OutputBlockBytes / hostLength);
  std::vector<std::uint8_t> block(blockRecords * hostLength);
  std::vector<std::uint8_t> pc(static_cast<std::size_t>(layout.PcWidth));
  std::size_t filled = 0;
  const std::int64_t size = input.Size();
  // Resets `filled` even when the write fails, so a caller must end the loop on false. With
  // nothing in the block it asks for a write of no bytes.
  const auto flush = [&] {
    const bool written = output.Write(block.data(), filled * hostLength);
    filled = 0;
    return written;
  };
  TPcRecord info;
  while (reader.Next(pc.data(), info)) {
    // Counted before anything is shown, so record numbers in messages start at 1.
    ++loop.Read;
    // A cut line is a warning about the record's last field, the one the cut follows.
    if (info.Length > layout.PcWidth) {
      const TReverseField& last = layout.Fields.back();
      TMessagePlace place;
      place.Kind = TPlaceKind::Field;
      place.Record = loop.Read;
      place.Offset = info.Offset;
      place.Entry = &last.PcEntry;
      // This points into the buffer that the next record overwrites, so the bytes hold good only
      // during the call to the host.
      place.Bytes = pc.data() + last.PcStart;
      place.ByteCount = static_cast<std::size_t>(last.PcWidth);
      // The column is the first one lost: with a width of 80, column 81.
      host.ShowPlacedMessage(LineCut(loop.Read, layout.PcWidth + 1), place);
    }
    // The record is built straight into the next free slot of the block. If the selector then
    // drops it, `filled` stays and the next record overwrites it.
    std::uint8_t* record = block.data() + filled * hostLength;
    BuildHostRecord(layout, pc.data(), info.Given, record, {loop.Read, info.Offset}, host);
    // The selector tests the finished host record, not the PC bytes it was built from.
    if (KeepsRecord(instructions.Selector, record, layout.HostLength)) {
      ++loop.Written;
      if (++filled == blockRecords && !flush()) return loop.End = TEnd::WriteFailed, loop;
    }
    // Counts records read, not written, so a run whose selector drops nearly everything still
    // shows progress and can be stopped.
    if (loop.Read % RecordsPerProgress == 0) {
      // With 5000 of 20000 bytes consumed this shows 25. Input without a size, such as a pipe,
      // shows no progress here, which also avoids a division by 0; the cap covers a file that
      // grows during the run.
      if (size > 0) host.SetProgress(static_cast<int>(std::min<std::int64_t>(100, reader.Consumed() * 100 / size)));
      if (host.StopRequested()) {
        // The part-filled block is written before stopping, so the output holds every record kept
        // so far.
        loop.End = flush() ? TEnd::Stopped : TEnd::WriteFailed;
        return loop;
      }
    }
  }
  // The last block goes out before the reader is asked about errors, so records read before a read
  // error are kept. If both fail, the write failure is the one reported.
  if (filled > 0 && !flush()) return loop.End = TEnd::WriteFailed, loop;
  if (reader.Failed()) loop.End = TEnd::ReadFailed;
  return loop;
}

TRunStatus Run(std::string_view hostPath, std::string_view pcPath, std::string_view instructionPath,
               bool writes, TRunHost& host, TRunCounts& counts) {
  // Cleared first, so a run refused by OpenRun leaves no counts of an earlier run.
  counts = TRunCounts{};
  TOpenedRun run;
  if (!OpenRun(hostPath, pcPath, instructionPath, writes, host, run)) return TRunStatus::Failed;
  const TConvInstructions& instructions = *run.Instructions;
  // The layout is planned only from instructions that passed both checks in OpenRun.
  const TReverseLayout layout = PlanReverse(instructions);
  TPcRecordReader reader(run.Input, layout.PcWidth, instructions.LineEnd);
  const TLoop loop = RunLoop(instructions, layout, run.Input, run.Output, host, reader);
  run.InstructionFile.Close();
  run.Input.Close();
  counts.RecordsRead = loop.Read;
  counts.RecordsWritten = loop.Written;
  counts.OutputBytes = run.Output.BytesWritten();
  const bool emptied = run.Output.Empty();
  // Close stands first in the condition so that it runs whatever `emptied` says.
  const bool closed = run.Output.Close() && emptied;
  // A read failure before the first record ends the run without a summary; after at least one
  // record, the run goes on to report what was converted.
  if (loop.End == TEnd::ReadFailed && loop.Read == 0) {
    counts.End = TRunEnd::FirstReadFailed;
    host.ShowRunMessage(MsgInputReadFailed);
    return TRunStatus::Failed;
  }
  if (loop.End == TEnd::WriteFailed || !closed) {
    counts.End = TRunEnd::WriteFailed;
    host.ShowRunMessage(MsgOutputWriteFailed);
    return TRunStatus::Failed;
  }
  counts.End = loop.End == TEnd::ReadFailed ? TRunEnd::LaterReadFailed : TRunEnd::Finished;
  if (loop.End == TEnd::ReadFailed) host.ShowRunMessage(MsgInputReadFailed);
  if (loop.End == TEnd::Stopped) host.ShowRunMessage(MsgRunStopped);
  // A reference into the reader, which must outlive the message below, as `place` points to these
  // bytes.
  const std::vector<std::uint8_t>& rest = reader.LeftOver();
  counts.LeftOverBytes = static_cast<std::int64_t>(rest.size());
  if (!rest.empty()) {
    TMessagePlace place;
    place.Kind = TPlaceKind::Tail;
    place.Offset = loop.Read * layout.PcWidth;
    // The tail is numbered as the record it would have been: after 12 whole records it is record
    // 13.
    place.Record = loop.Read + 1;
    place.Bytes = rest.data();
    place.ByteCount = rest.size();
    host.ShowPlacedMessage(std::string(MsgIncompleteRecordBefore) + std::to_string(rest.size()) +
                               std::string(MsgIncompleteRecordAfter),
                           place);
  }
  // A stopped run keeps the progress it had reached.
  if (loop.End != TEnd::Stopped) host.SetProgress(100);
  host.ShowRunMessage(Summary(loop.Read, loop.Written));
  // Stopped runs, later read errors and left-over bytes all return Failed, although the converted
  // records were written and the summary shown.
  return loop.End == TEnd::Finished && rest.empty() ? TRunStatus::Completed : TRunStatus::Failed;
}

}  // namespace

TRunStatus RunToHost(std::string_view hostPath, std::string_view pcPath,
                     std::string_view instructionPath, TRunHost& host, TRunCounts& counts) {
  return Run(hostPath, pcPath, instructionPath, true, host, counts);
}

// The empty host path is accepted because `writes` is false, which also skips the same-file test.
// Records are still built and selected in full, so their warnings appear, while OutputBytes stays
// 0 because a discarding output counts no writes.
TRunStatus CheckToHost(std::string_view pcPath, std::string_view instructionPath, TRunHost& host,
                       TRunCounts& counts) {
  return Run({}, pcPath, instructionPath, false, host, counts);
}

}  // namespace qorv
