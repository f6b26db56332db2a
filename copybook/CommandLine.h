// SPDX-License-Identifier: Apache-2.0
// The command line of qorv-copybook.
#pragma once

#include <string>
#include <vector>

#include "Copybook.h"

namespace qorv::copybook {

struct TCommandLine {
  TCopybookOptions Options;
  std::string CopybookPath;  // "-" for standard input
  std::string OutputPath;    // empty or "-": standard output
  std::string MapPath;       // empty: no map
  bool Help = false;
  bool Version = false;
};

// Reads the arguments after the program name. False, with the message in `error`, for a wrong
// command line.
bool ParseCommandLine(const std::vector<std::string>& arguments, TCommandLine& commandLine,
                      std::string& error);

extern const char* const UsageText;

}  // namespace qorv::copybook
