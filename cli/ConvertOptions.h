// SPDX-License-Identifier: Apache-2.0
// The command line of qorv-convert: the three paths and the options that account for faults.
#pragma once

#include <string>

#include "TableOptions.h"

namespace qorv {

struct TConvertOptions {
  std::string InstructionPath;
  std::string InputPath;
  std::string OutputPath;  // none with --check
  std::string ReportPath;  // --report: empty for none
  std::string MapPath;     // --map: empty for none
  bool Check = false;      // --check: no output, a table of faults
  bool Strict = false;     // --strict: a warning fails the run
  // --table FORMAT: a table in place of the output records, its columns from --map.
  bool Table = false;
  TTableOptions TableOptions;  // --table, --trim, --encoding, --no-header, --json-numbers
  bool ToHost = false;     // --to-host: PC records back into host records
  bool Help = false;
  bool Version = false;
};

// Reads the arguments after the program name; false for a wrong command line. Options may stand
// before or between the paths; "--" ends them.
bool ParseConvertOptions(int argc, char** argv, TConvertOptions& options);

}  // namespace qorv
