// SPDX-License-Identifier: Apache-2.0
// The run back to the host: paths, opens, the checks of both directions, the record loop over the
// PC records and the summary, as a run into the PC has them.

#include <memory>
#include <string>
#include <vector>

#include "files/FileIO.h"
#include "instructions/RecordRules.h"
#include "instructions/ReverseChecks.h"
#include "Messages.h"
#include "records/PcRecordReader.h"
#include "records/ReverseLoop.h"
#include "records/ReversePlan.h"
#include "ToHost.h"

namespace qorv {
namespace {

// Turns a file of PC records back into host records, or, with writing switched off, only checks
// that it can be done. Both public entry points lead to Run, which has OpenRun fill one TOpenedRun
// and then passes its files and instructions on to the plan, the reader and the loop. After the
// loop the order counts: the output is cut back if a write failed, then counted, emptied and
// closed before the outcome is judged, so that a failed close is reported in place of a summary.
std::string Summary(std::int64_t read, std::int64_t written) {
  return std::string(MsgSummaryRead) + std::to_string(read) + std::string(MsgSummaryWritten) +
         std::to_string(written) + std::string(MsgSummaryEnd);
}

// Run keeps a reference into Instructions and hands Input to the reader, so this object has to
// stay alive until Run returns.
struct TOpenedRun {
  TInstructionFile InstructionFile;
  TInputFile Input;
  TOutputFile Output;
  std::unique_ptr<TConvInstructions> Instructions = std::make_unique<TConvInstructions>();
};

// False comes only after a message was shown, so the caller adds none. Without `writes` an empty
// host path is accepted.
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
  // Tested before the output is opened, as the run later empties it and would destroy its own
  // source. When IdentifyPath returns false there is nothing to compare, and the open below
  // decides.
  if (writes && IdentifyPath(output, identity) &&
      (identity == run.Input.Identity() || identity == run.InstructionFile.Identity()))
    return host.ShowRunMessage(MsgOutputIsSourceFile), false;
  // An existing output is emptied only when the loop writes, so a refused run leaves it as it was.
  if (!writes)
    run.Output.OpenDiscarding();
  else if (!run.Output.Open(output))
    return host.ShowRunMessage(MsgOutputOpenFailed), false;
  ReadInstructions(run.InstructionFile.Stream(), *run.Instructions, host);
  // Both checks run before either result is looked at, so a failure of the first does not keep the
  // second from running.
  const bool checked = CheckInstructions(*run.Instructions, host);
  const bool reversible = CheckReverse(*run.Instructions, host);
  if (!checked || !reversible) return host.ShowRunMessage(MsgInstructionsInvalid), false;
  return true;
}

TRunStatus Run(std::string_view hostPath, std::string_view pcPath, std::string_view instructionPath,
               bool writes, TRunHost& host, TRunCounts& counts, TToHostThreads threads) {
  // Cleared first, so a run that ends in OpenRun leaves zeros and not the counts of an earlier
  // run.
  counts = TRunCounts{};
  TOpenedRun run;
  if (!OpenRun(hostPath, pcPath, instructionPath, writes, host, run)) return TRunStatus::Failed;
  const TConvInstructions& instructions = *run.Instructions;
  const TReverseLayout layout = PlanReverse(instructions);
  TPcRecordReader reader(run.Input, layout.PcWidth, LineEndOf(instructions));
  const TReverseResult loop =
      RunReverseLoop(instructions, layout, reader, run.Input.Size(), run.Output, host, threads);
  run.InstructionFile.Close();
  run.Input.Close();
  counts.RecordsRead = loop.Read;
  counts.RecordsWritten = loop.Written;
  // A write that failed (a full disk) may have left part of a host record.
  if (loop.End == TReverseEnd::WriteFailed)
    run.Output.CutBackTo(run.Output.WrittenThrough() / instructions.RecordLength * instructions.RecordLength);
  counts.OutputBytes = run.Output.BytesWritten();
  const bool emptied = run.Output.Empty();
  // Close is the left operand, so it is called even when the emptying failed.
  const bool closed = run.Output.Close() && emptied;
  // Only a failure before the first record ends here without a summary; a later one still reports
  // the records that were converted.
  if (loop.End == TReverseEnd::ReadFailed && loop.Read == 0) {
    counts.End = TRunEnd::FirstReadFailed;
    host.ShowRunMessage(MsgInputReadFailed);
    return TRunStatus::Failed;
  }
  if (loop.End == TReverseEnd::WriteFailed || !closed) {
    counts.End = TRunEnd::WriteFailed;
    host.ShowRunMessage(MsgOutputWriteFailed);
    return TRunStatus::Failed;
  }
  counts.End = loop.End == TReverseEnd::ReadFailed ? TRunEnd::LaterReadFailed : TRunEnd::Finished;
  if (loop.End == TReverseEnd::ReadFailed) host.ShowRunMessage(MsgInputReadFailed);
  if (loop.End == TReverseEnd::Stopped) host.ShowRunMessage(MsgRunStopped);
  const std::vector<std::uint8_t>& rest = reader.LeftOver();
  counts.LeftOverBytes = static_cast<std::int64_t>(rest.size());
  if (!rest.empty()) {
    TMessagePlace place;
    place.Kind = TPlaceKind::Tail;
    // With a PcWidth of 82 and 3 records read, the piece left over starts at offset 246 and is
    // named as record 4.
    place.Offset = loop.Read * layout.PcWidth;
    place.Record = loop.Read + 1;
    place.Bytes = rest.data();
    place.ByteCount = rest.size();
    host.ShowPlacedMessage(std::string(MsgIncompleteRecordBefore) + std::to_string(rest.size()) +
                               std::string(MsgIncompleteRecordAfter),
                           place);
  }
  if (loop.End != TReverseEnd::Stopped) host.SetProgress(100);
  host.ShowRunMessage(Summary(loop.Read, loop.Written));
  // A read failure, a stop or bytes left over make the run Failed although its summary was shown.
  return loop.End == TReverseEnd::Finished && rest.empty() ? TRunStatus::Completed : TRunStatus::Failed;
}

}  // namespace

TRunStatus RunToHost(std::string_view hostPath, std::string_view pcPath,
                     std::string_view instructionPath, TRunHost& host, TRunCounts& counts,
                     TToHostThreads threads) {
  return Run(hostPath, pcPath, instructionPath, true, host, counts, threads);
}

TRunStatus CheckToHost(std::string_view pcPath, std::string_view instructionPath, TRunHost& host,
                       TRunCounts& counts) {
  // The check goes through the whole record loop with an output that discards, so the counts and
  // messages come from the records as well as from the instructions.
  return Run({}, pcPath, instructionPath, false, host, counts, TToHostThreads::Auto);
}

}  // namespace qorv
