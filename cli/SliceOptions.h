// SPDX-License-Identifier: Apache-2.0
// The options of qorv-convert that convert one slice of a file, for a driver that spreads a file
// over many runs, and the plan of a file's slices: read, and their results written for the driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine.h"

namespace qorv {

struct TSliceOptions {
  bool Given = false;  // some option of a slice was given
  TRunSlice Slice;
  std::string CountsPath;       // --counts FILE
  std::int64_t PlanBytes = -1;  // --plan-slices SIZE
};

// Takes the slice options out of the arguments after the program's name, leaving the others in
// their order in `rest`. False, with the reason in `error`, for a malformed option.
bool ParseSliceOptions(int argc, char** argv, TSliceOptions& options, std::vector<char*>& rest,
                       std::string& error);

// The counts of a run as one line: "read=R written=W bytes=B end=E".
std::string CountsLine(const TRunCounts& counts);

// The plan as lines "FROM TO RECORDS AT", a place unknown written "-".
std::string PlanLines(const std::vector<TSlicePlan>& slices);

}  // namespace qorv
