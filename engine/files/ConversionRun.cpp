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

// The descriptor at fault, counted from 1 as a user counts the bytes of a file.
std::string FramingFaultText(std::int64_t offset) {
  std::string text(MsgFramingFault);
  text += std::to_string(offset + 1);
  text += MsgFramingFaultEnd;
  return text;
}

}  // namespace

TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host) {
  return RunConversion(outputPath, inputPath, instructionPath, host, TRunSettings{});
}

TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host,
                         const TRunSettings& settings) {
  if (outputPath.empty()) return host.ShowRunMessage(MsgOutputPathEmpty), TRunStatus::Failed;
  if (inputPath.empty()) return host.ShowRunMessage(MsgInputPathEmpty), TRunStatus::Failed;
  if (instructionPath.empty())
    return host.ShowRunMessage(MsgInstructionPathEmpty), TRunStatus::Failed;

  // Each file closes itself on every path out of here, after the message that ends the run; the
  // explicit closes of a run that reaches its record loop keep the order instruction file, input
  // file, output file, and let the output's close be checked before the summary.
  TInstructionFile instructionFile;
  const bool neverBlock = settings.NeverBlockOnOpen;
  if (!instructionFile.Open(std::string(instructionPath), neverBlock))
    return host.ShowRunMessage(MsgInstructionOpenFailed), TRunStatus::Failed;
  TInputFile input;
  if (!input.Open(std::string(inputPath), neverBlock))
    return host.ShowRunMessage(MsgInputOpenFailed), TRunStatus::Failed;
  // Opening the output empties it, so an output that is one of the two files being read would be
  // lost before a byte of it was read.
  const std::string output(outputPath);
  TFileIdentity outputIdentity;
  if (IdentifyPath(output, outputIdentity) &&
      (outputIdentity == input.Identity() || outputIdentity == instructionFile.Identity()))
    return host.ShowRunMessage(MsgOutputIsSourceFile), TRunStatus::Failed;
  TOutputFile outputFile;
  if (!outputFile.Open(output, neverBlock))
    return host.ShowRunMessage(MsgOutputOpenFailed), TRunStatus::Failed;

  auto instructions = std::make_unique<TConvInstructions>();
  ReadInstructions(instructionFile.Stream(), *instructions, host);
  if (!CheckInstructions(*instructions, host))
    return host.ShowRunMessage(MsgInstructionsInvalid), TRunStatus::Failed;

  const TLoopResult loop =
      settings.RecordByRecord
          ? RunRecordByRecordLoop(*instructions, input, outputFile, host, settings.Loop)
          : RunBlockLoop(*instructions, input, outputFile, host, settings.Loop);
  instructionFile.Close();
  input.Close();
  const bool closed = outputFile.Close();
  if (loop.End == TLoopEnd::FirstReadFailed) {
    host.ShowRunMessage(MsgInputReadFailed);
    return TRunStatus::Failed;
  }
  if (loop.End == TLoopEnd::WriteFailed || !closed) {
    host.ShowRunMessage(MsgOutputWriteFailed);
    return TRunStatus::Failed;
  }
  if (loop.End == TLoopEnd::LaterReadFailed) host.ShowRunMessage(MsgInputReadFailed);
  if (loop.End == TLoopEnd::FramingFault) host.ShowRunMessage(FramingFaultText(loop.FaultOffset));
  // A stopped run leaves the progress where the stop found it.
  if (loop.End == TLoopEnd::Stopped)
    host.ShowRunMessage(MsgRunStopped);
  else
    host.SetProgress(100);
  host.ShowRunMessage(Summary(loop.RecordsRead, loop.RecordsWritten));
  return loop.End == TLoopEnd::Finished ? TRunStatus::Completed : TRunStatus::Failed;
}

}  // namespace qorv
