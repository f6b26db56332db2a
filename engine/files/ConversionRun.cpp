// One conversion run: paths, opens, instructions, the record loop and the summary.

#include <memory>
#include <string>

#include "Engine.h"
#include "files/FileIO.h"
#include "Messages.h"
#include "records/RecordLoops.h"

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

std::string IncompleteRecord(std::size_t bytes) {
  std::string text(MsgIncompleteRecordBefore);
  text += std::to_string(bytes);
  text += MsgIncompleteRecordAfter;
  return text;
}

}  // namespace

TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host) {
  return RunConversion(outputPath, inputPath, instructionPath, host, TRunSettings{});
}

TRunStatus CheckConversion(std::string_view inputPath, std::string_view instructionPath,
                           TRunHost& host, TRunCounts& counts) {
  TRunSettings settings;
  settings.CheckOnly = true;
  settings.Counts = &counts;
  return RunConversion({}, inputPath, instructionPath, host, settings);
}

TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host,
                         const TRunSettings& settings) {
  const bool writes = !settings.CheckOnly;
  if (writes && outputPath.empty()) return host.ShowRunMessage(MsgOutputPathEmpty), TRunStatus::Failed;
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
  // The run empties its output, so an output that is one of the two files being read would be
  // lost before a byte of it was read.
  const std::string output(outputPath);
  TFileIdentity outputIdentity;
  if (writes && IdentifyPath(output, outputIdentity) &&
      (outputIdentity == input.Identity() || outputIdentity == instructionFile.Identity()))
    return host.ShowRunMessage(MsgOutputIsSourceFile), TRunStatus::Failed;
  // An existing output is emptied only once the record loop has read from the input, so a run
  // refused before it keeps the file as it was (a file the run created stays, empty).
  TOutputFile outputFile;
  if (!writes) {
    outputFile.OpenDiscarding();
  } else if (!outputFile.Open(output)) {
    return host.ShowRunMessage(MsgOutputOpenFailed), TRunStatus::Failed;
  }

  auto instructions = std::make_unique<TConvInstructions>();
  ReadInstructions(instructionFile.Stream(), *instructions, host);
  if (!CheckInstructions(*instructions, host))
    return host.ShowRunMessage(MsgInstructionsInvalid), TRunStatus::Failed;

  const TLoopResult loop =
      settings.RecordByRecord
          ? RunRecordByRecordLoop(*instructions, input, outputFile, host, settings.Loop)
          : RunBlockLoop(*instructions, input, outputFile, host, settings.Loop);
  // A loop that read nothing has written nothing; any other has emptied the output or writes it
  // empty now, as records it kept may be none.
  const bool emptied = loop.End == TLoopEnd::FirstReadFailed || outputFile.Empty();
  instructionFile.Close();
  input.Close();
  const bool closed = outputFile.Close() && emptied;
  if (loop.End == TLoopEnd::FirstReadFailed) {
    host.ShowRunMessage(MsgInputReadFailed);
    return TRunStatus::Failed;
  }
  if (loop.End == TLoopEnd::WriteFailed || !closed) {
    host.ShowRunMessage(MsgOutputWriteFailed);
    return TRunStatus::Failed;
  }
  if (loop.End == TLoopEnd::LaterReadFailed) host.ShowRunMessage(MsgInputReadFailed);
  // Bytes too few for a record after the last whole one: not converted, and not lost in silence.
  if (!loop.LeftOver.empty()) {
    TMessagePlace place;
    place.Kind = TPlaceKind::Tail;
    place.Record = loop.RecordsRead + 1;
    place.Offset = loop.RecordsRead * instructions->RecordLength;
    place.Bytes = loop.LeftOver.data();
    place.ByteCount = loop.LeftOver.size();
    host.ShowPlacedMessage(IncompleteRecord(loop.LeftOver.size()), place);
  }
  host.SetProgress(100);
  if (settings.Counts != nullptr)
    *settings.Counts = {true, loop.RecordsRead, loop.RecordsWritten,
                        static_cast<std::int64_t>(loop.LeftOver.size())};
  host.ShowRunMessage(Summary(loop.RecordsRead, loop.RecordsWritten));
  return loop.End == TLoopEnd::Finished && loop.LeftOver.empty() ? TRunStatus::Completed
                                                                  : TRunStatus::Failed;
}

}  // namespace qorv
