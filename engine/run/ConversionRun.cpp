// SPDX-License-Identifier: Apache-2.0
// One conversion run: paths, opens, instructions, the record loop and the summary; a run over a
// slice of the input, and the plan of a file's slices.

#include <algorithm>
#include <memory>
#include <string>

#include "Engine.h"
#include "Messages.h"
#include "files/FileIO.h"
#include "instructions/RecordRules.h"
#include "records/BlockPlan.h"
#include "records/RecordFraming.h"
#include "records/RecordLoops.h"
#include "table/TableRun.h"

namespace qorv {
namespace {

std::string Summary(std::int64_t read, std::int64_t written) {
  std::string text(MsgSummaryRead);
  text += std::to_string(read);
  text += MsgSummaryWritten;
  text += std::to_string(written);
  text += MsgSummaryEnd;
  return text;
}

// The descriptor at fault, counted from 1 as a user counts the bytes of a file.
std::string FramingFaultText(std::int64_t offset) {
  std::string text(MsgFramingFault);
  text += std::to_string(offset + 1);
  text += MsgFramingFaultEnd;
  return text;
}

std::string IncompleteRecord(std::size_t bytes) {
  std::string text(MsgIncompleteRecordBefore);
  text += std::to_string(bytes);
  text += MsgIncompleteRecordAfter;
  return text;
}

// Where the last whole record written ends, for a write that failed: fixed records end at a
// multiple of their length, variable ones where the loop last saw one end.
std::int64_t WholeRecordsEnd(const TConvInstructions& instructions, const TLoopResult& loop, const TOutputFile& output) {
  if (IsVariableLength(instructions)) return loop.WholeOutput;
  auto plan = std::make_unique<TBlockPlan>();
  PlanBlocks(instructions, *plan);
  if (plan->OutputLength <= 0) return -1;
  return output.WrittenThrough() / plan->OutputLength * plan->OutputLength;
}

// What a run holds once it reaches its record loop. Each file closes itself on every path out of
// the run, after the message that ends it.
struct TOpenedRun {
  TInstructionFile InstructionFile;
  TInputFile Input;
  TOutputFile Output;
  std::unique_ptr<TConvInstructions> Instructions = std::make_unique<TConvInstructions>();
  std::unique_ptr<TTableRun> Table;  // a run that writes a table
};

// The steps of a run before its record loop: the paths, the three opens, the instructions read
// and checked, the slice's bounds. False after the message that ends the run there. A run that
// only checks has no output: it needs no path and writes nothing.
bool OpenRun(std::string_view outputPath, std::string_view inputPath,
             std::string_view instructionPath, TRunHost& host, const TRunSlice& slice,
             const TRunSettings& settings, TOpenedRun& run) {
  const bool neverBlock = settings.NeverBlockOnOpen;
  const bool writes = !settings.CheckOnly;
  if (writes && outputPath.empty()) return host.ShowRunMessage(MsgOutputPathEmpty), false;
  if (inputPath.empty()) return host.ShowRunMessage(MsgInputPathEmpty), false;
  if (instructionPath.empty()) return host.ShowRunMessage(MsgInstructionPathEmpty), false;

  if (!run.InstructionFile.Open(std::string(instructionPath), neverBlock))
    return host.ShowRunMessage(MsgInstructionOpenFailed), false;
  if (!run.Input.Open(std::string(inputPath), neverBlock)) return host.ShowRunMessage(MsgInputOpenFailed), false;
  // The run empties its output, so an output that is one of the two files being read would be
  // lost before a byte of it was read.
  const std::string output(outputPath);
  TFileIdentity outputIdentity;
  if (writes && IdentifyPath(output, outputIdentity) &&
      (outputIdentity == run.Input.Identity() || outputIdentity == run.InstructionFile.Identity()))
    return host.ShowRunMessage(MsgOutputIsSourceFile), false;
  // An existing output is emptied only once the record loop writes (or ends with nothing to
  // write), so a run refused before it keeps the file as it was; a file the run created stays,
  // empty.
  if (!writes) {
    run.Output.OpenDiscarding();
  } else {
    const bool opened =
        slice.OutputAt >= 0 ? run.Output.OpenAt(output, slice.OutputAt) : run.Output.Open(output, neverBlock);
    if (!opened) return host.ShowRunMessage(MsgOutputOpenFailed), false;
  }

  ReadInstructions(run.InstructionFile.Stream(), *run.Instructions, host);
  if (!CheckInstructions(*run.Instructions, host))
    return host.ShowRunMessage(MsgInstructionsInvalid), false;
  if (settings.Table != nullptr) {
    run.Table = std::make_unique<TTableRun>(*settings.Table);
    if (!run.Table->Prepare(*run.Instructions, host)) return false;
  }
  // Records after descriptor words start a slice at a descriptor (a BDW, for blocks) that the
  // plan found; only the walk from the file's start can tell one, so it is taken as given.
  const bool variable = IsVariableLength(*run.Instructions);
  if (slice.From < 0 || (!variable && slice.From % run.Instructions->RecordLength != 0))
    return host.ShowRunMessage(MsgSliceOffRecordBoundary), false;
  return true;
}

// Slices of a variable-length file: its descriptors walked from the start, a slice cut after the
// record that brings it to `sliceBytes` or more, where a block ends for blocks. The last slice
// takes the rest of the file, a descriptor at fault or a failed read with it, for its own run to
// meet. Only a file of one slice knows its output's place (with `placed`: every record written,
// not as a table's rows): the records' output lengths vary.
void PlanVariableSlices(const TInputFile& input, const TConvInstructions& instructions, bool placed,
                        std::int64_t sliceBytes, std::vector<TSlicePlan>& slices) {
  std::int64_t from = 0, records = 0, faultOffset = -1;
  WalkDescriptors(input, instructions.RecordFormat, 0,
                  [&](const TFrame&, const TDescriptorWalker& walker) {
                    ++records;
                    if (walker.BetweenBlocks() && walker.Position() - from >= sliceBytes) {
                      slices.push_back({from, walker.Position(), records, -1});
                      from = walker.Position();
                      records = 0;
                    }
                    return true;
                  },
                  faultOffset);
  const std::int64_t size = input.Size();
  if (slices.empty() || from < size) slices.push_back({from, size, records, -1});
  if (slices.size() == 1 && placed) slices.front().OutputAt = 0;
}

}  // namespace

TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host) {
  TRunCounts counts;
  return RunConversion(outputPath, inputPath, instructionPath, host, TRunSettings{}, TRunSlice{}, counts);
}

TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host,
                         const TRunSettings& settings) {
  TRunCounts counts;
  return RunConversion(outputPath, inputPath, instructionPath, host, settings, TRunSlice{}, counts);
}

TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host, const TRunSlice& slice,
                         TRunCounts& counts) {
  return RunConversion(outputPath, inputPath, instructionPath, host, TRunSettings{}, slice, counts);
}

TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host,
                         const TRunSettings& settings, const TRunSlice& slice, TRunCounts& counts) {
  counts = TRunCounts{};
  TOpenedRun run;
  if (!OpenRun(outputPath, inputPath, instructionPath, host, slice, settings, run))
    return TRunStatus::Failed;
  // A slice of a pipe cannot start past its first byte: its first record cannot be read.
  if (!run.Input.Restrict(slice.From, slice.To)) {
    counts.End = TRunEnd::FirstReadFailed;
    return host.ShowRunMessage(MsgInputReadFailed), TRunStatus::Failed;
  }

  const TConvInstructions& instructions = *run.Instructions;
  if (run.Table != nullptr) run.Table->Start(run.Output, settings.Loop);
  const TLoopResult loop =
      settings.RecordByRecord
          ? RunRecordByRecordLoop(instructions, run.Input, run.Output, host, settings.Loop)
          : RunBlockLoop(instructions, run.Input, run.Output, host, settings.Loop);
  if (loop.End == TLoopEnd::WriteFailed && run.Table == nullptr)
    run.Output.CutBackTo(WholeRecordsEnd(instructions, loop, run.Output));
  // The explicit closes keep the order instruction file, input file, output file, and let the
  // output's close be checked before the summary.
  run.InstructionFile.Close();
  run.Input.Close();
  const bool tableWritten =
      run.Table == nullptr || loop.End == TLoopEnd::FirstReadFailed || run.Table->Finish();
  // A table's rows vary in length: a failed write is cut back to the last row written whole,
  // once the rows still on the way have been written or refused.
  if (run.Table != nullptr && (loop.End == TLoopEnd::WriteFailed || !tableWritten))
    run.Output.CutBackTo(run.Table->WholeBytes());
  counts.RecordsRead = loop.RecordsRead;
  counts.RecordsWritten = loop.RecordsWritten;
  counts.OutputBytes = run.Output.BytesWritten();
  // A loop that read nothing has written nothing; any other has emptied the output or empties it
  // now, as the records it kept may be none.
  const bool emptied = loop.End == TLoopEnd::FirstReadFailed || run.Output.Empty();
  const bool closed = run.Output.Close() && emptied && tableWritten;
  if (loop.End == TLoopEnd::FirstReadFailed) {
    counts.End = TRunEnd::FirstReadFailed;
    host.ShowRunMessage(MsgInputReadFailed);
    return TRunStatus::Failed;
  }
  if (loop.End == TLoopEnd::WriteFailed || !closed) {
    counts.End = TRunEnd::WriteFailed;
    host.ShowRunMessage(MsgOutputWriteFailed);
    return TRunStatus::Failed;
  }
  counts.End = loop.End == TLoopEnd::Finished ? TRunEnd::Finished : TRunEnd::LaterReadFailed;
  if (loop.End == TLoopEnd::LaterReadFailed) host.ShowRunMessage(MsgInputReadFailed);
  if (loop.End == TLoopEnd::FramingFault) {
    // The loop counts offsets from the slice's first byte; the message, from the file's. The
    // records before a slice of a variable-length file are not counted: its place has none.
    TMessagePlace place;
    place.Kind = TPlaceKind::Framing;
    place.Record = slice.From == 0 || !IsVariableLength(instructions) ? loop.RecordsRead + 1 : 0;
    place.Offset = slice.From + loop.FaultOffset;
    host.ShowPlacedMessage(FramingFaultText(place.Offset), place);
  }
  if (run.Table != nullptr)
    run.Table->ShowFaults(host, IsVariableLength(instructions) ? 0 : slice.From / instructions.RecordLength);
  // A stopped run leaves the progress where the stop found it.
  if (loop.End == TLoopEnd::Stopped)
    host.ShowRunMessage(MsgRunStopped);
  // Bytes too few for a record after the last whole one: not converted, and not lost in silence.
  counts.LeftOverBytes = static_cast<std::int64_t>(loop.LeftOver.size());
  if (!loop.LeftOver.empty()) {
    TMessagePlace place;
    place.Kind = TPlaceKind::Tail;
    place.Offset = slice.From + loop.RecordsRead * instructions.RecordLength;
    place.Record = place.Offset / instructions.RecordLength + 1;
    place.Bytes = loop.LeftOver.data();
    place.ByteCount = loop.LeftOver.size();
    host.ShowPlacedMessage(IncompleteRecord(loop.LeftOver.size()), place);
  }
  if (loop.End != TLoopEnd::Stopped) host.SetProgress(100);
  host.ShowRunMessage(Summary(loop.RecordsRead, loop.RecordsWritten));
  return loop.End == TLoopEnd::Finished && loop.LeftOver.empty() ? TRunStatus::Completed
                                                                  : TRunStatus::Failed;
}

TRunStatus RunTableConversion(std::string_view outputPath, std::string_view inputPath,
                              std::string_view instructionPath, TRunHost& host,
                              const TTableOptions& table) {
  TRunCounts counts;
  return RunTableConversion(outputPath, inputPath, instructionPath, host, table, TRunSlice{}, counts);
}

TRunStatus RunTableConversion(std::string_view outputPath, std::string_view inputPath,
                              std::string_view instructionPath, TRunHost& host, const TTableOptions& table,
                              const TRunSlice& slice, TRunCounts& counts) {
  TRunSettings settings;
  settings.Table = &table;
  if (table.OneThread) settings.Loop.Threads = TThreads::Never;
  return RunConversion(outputPath, inputPath, instructionPath, host, settings, slice, counts);
}

TRunStatus PlanTableSlices(std::string_view outputPath, std::string_view inputPath,
                           std::string_view instructionPath, TRunHost& host, const TTableOptions& table,
                           std::int64_t sliceBytes, std::vector<TSlicePlan>& slices) {
  TRunSettings settings;
  settings.Table = &table;
  return PlanSlices(outputPath, inputPath, instructionPath, host, settings, sliceBytes, slices);
}

TRunStatus CheckConversion(std::string_view inputPath, std::string_view instructionPath,
                           TRunHost& host, TRunCounts& counts) {
  TRunSettings settings;
  settings.CheckOnly = true;
  return RunConversion({}, inputPath, instructionPath, host, settings, TRunSlice{}, counts);
}

TRunStatus PlanSlices(std::string_view outputPath, std::string_view inputPath,
                      std::string_view instructionPath, TRunHost& host, std::int64_t sliceBytes,
                      std::vector<TSlicePlan>& slices) {
  return PlanSlices(outputPath, inputPath, instructionPath, host, TRunSettings{}, sliceBytes, slices);
}

TRunStatus PlanSlices(std::string_view outputPath, std::string_view inputPath,
                      std::string_view instructionPath, TRunHost& host, const TRunSettings& settings,
                      std::int64_t sliceBytes, std::vector<TSlicePlan>& slices) {
  slices.clear();
  TOpenedRun run;
  if (!OpenRun(outputPath, inputPath, instructionPath, host, TRunSlice{}, settings, run))
    return TRunStatus::Failed;
  // The runs of the slices write into the output side by side without emptying it.
  if (!run.Output.Empty()) return host.ShowRunMessage(MsgOutputWriteFailed), TRunStatus::Failed;
  const TConvInstructions& instructions = *run.Instructions;
  const std::int64_t recordLength = instructions.RecordLength;
  // Input without a size (a pipe) is one slice, read to the end.
  if (!run.Input.Seekable()) {
    slices.push_back({0, -1, -1, IsSelective(instructions) || run.Table != nullptr ? -1 : 0});
    return TRunStatus::Completed;
  }
  if (IsVariableLength(instructions)) {
    PlanVariableSlices(run.Input, instructions, !IsSelective(instructions) && run.Table == nullptr, sliceBytes,
                       slices);
    return TRunStatus::Completed;
  }
  auto plan = std::make_unique<TBlockPlan>();
  PlanBlocks(instructions, *plan);
  const std::int64_t outputLength = plan->OutputLength;
  const bool placed = !IsSelective(instructions) && run.Table == nullptr;
  const std::int64_t size = run.Input.Size();
  const std::int64_t perSlice = std::max<std::int64_t>(1, (sliceBytes + recordLength / 2) / recordLength);
  std::int64_t first = 0;  // record number of the slice's first record
  do {
    TSlicePlan slice;
    slice.From = first * recordLength;
    slice.Records = std::min(perSlice, size / recordLength - first);
    first += slice.Records;
    // The last slice takes the piece after the last whole record too, as a run reads it.
    slice.To = first * recordLength + recordLength > size ? size : first * recordLength;
    slice.OutputAt = placed ? (slice.From / recordLength) * outputLength : -1;
    slices.push_back(slice);
  } while (slices.back().To < size);
  return TRunStatus::Completed;
}

}  // namespace qorv
