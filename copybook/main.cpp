// SPDX-License-Identifier: Apache-2.0
// qorv-copybook: a COBOL copybook into a qorv instruction file and a field map.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Copybook.h"
#include "CopybookMessages.h"
#include "OutputFiles.h"

#ifndef QORV_VERSION
#define QORV_VERSION "0.0.0"
#endif

namespace {

using namespace qorv::copybook;

void ShowMessage(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Exit status 2 for a command line that cannot be run.
int RefuseCommandLine(std::string_view message) {
  ShowMessage(message);
  ShowMessage(MsgSeeHelp);
  return 2;
}

int Run(const TCommandLine& commandLine) {
  const bool toStandardOutput = commandLine.OutputPath.empty() || commandLine.OutputPath == "-";
  const bool withMap = !commandLine.MapPath.empty();
  if (withMap && !toStandardOutput && SameFile(commandLine.OutputPath, commandLine.MapPath))
    return RefuseCommandLine(MsgSameOutputs);
  if (commandLine.CopybookPath != "-" &&
      ((!toStandardOutput && SameFile(commandLine.OutputPath, commandLine.CopybookPath)) ||
       (withMap && SameFile(commandLine.MapPath, commandLine.CopybookPath))))
    return RefuseCommandLine(MsgOutputIsCopybook);

  std::string source;
  const std::string& path = commandLine.CopybookPath;
  switch (ReadWholeFile(path, source)) {
    case TReadStatus::Read: break;
    case TReadStatus::OpenFailed: ShowMessage(MsgCopybookOpenFailed(path)); return 1;
    case TReadStatus::ReadFailed: ShowMessage(MsgCopybookReadFailed(path)); return 1;
    case TReadStatus::TooLarge: ShowMessage(MsgCopybookTooLarge(path)); return 1;
  }

  TCopybookResult result = ConvertCopybook(source, commandLine.Options);
  if (!result.Written) {
    for (const std::string& message : result.Messages) ShowMessage(message);
    return 1;
  }
  // Both files are written in full before either replaces what was there.
  TReplacingFile instructions, map;
  std::string failure;
  if (!toStandardOutput && !instructions.Write(commandLine.OutputPath, result.Instructions))
    failure = MsgWriteFailed(commandLine.OutputPath);
  if (failure.empty() && withMap && !map.Write(commandLine.MapPath, result.Map))
    failure = MsgWriteFailed(commandLine.MapPath);
  if (failure.empty() && toStandardOutput && !WriteStandardOutput(result.Instructions))
    failure = MsgStandardOutputFailed;
  if (failure.empty() && !toStandardOutput && !instructions.Commit())
    failure = MsgWriteFailed(commandLine.OutputPath);
  if (failure.empty() && withMap && !map.Commit()) failure = MsgWriteFailed(commandLine.MapPath);
  if (!failure.empty()) {
    result.Messages.pop_back();  // the line that says the file was made
    for (const std::string& message : result.Messages) ShowMessage(message);
    ShowMessage(failure);
    ShowMessage(MsgNotWritten);
    return 1;
  }
  for (const std::string& message : result.Messages) ShowMessage(message);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    TCommandLine commandLine;
    std::string error;
    if (!ParseCommandLine(arguments, commandLine, error)) return RefuseCommandLine(error);
    if (commandLine.Help) {
      std::fputs(UsageText, stdout);
      return 0;
    }
    if (commandLine.Version) {
      std::printf("qorv-copybook %s\n", QORV_VERSION);
      return 0;
    }
    return Run(commandLine);
  } catch (const std::exception& error) {
    ShowMessage(error.what());
    return 1;
  }
}
