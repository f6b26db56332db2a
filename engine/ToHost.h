// SPDX-License-Identifier: Apache-2.0
// The run back to the host: PC records, as a run into the PC writes them, turned into the host
// records they came from, by the same instruction file.
#pragma once

#include <string_view>

#include "Engine.h"

namespace qorv {

// Whether the build of the host records goes on a second thread: by default where the machine has
// a second core and the PC file holds more than a few MiB. The host sees the same calls either way.
enum class TToHostThreads { Auto, Never, Always };

// Reads PC_FILE (`pcPath`) by the instruction file and writes the host records to `hostPath`.
// Refuses, with a message each and the closing message of the checks, every line that has no way
// back and records after descriptor words, before anything is written. Messages, places, the stop
// request, the summary and the status are those of RunConversion; a place's record is the PC
// record (its line where records are lines) and its columns the PC columns of the field.
TRunStatus RunToHost(std::string_view hostPath, std::string_view pcPath,
                     std::string_view instructionPath, TRunHost& host, TRunCounts& counts,
                     TToHostThreads threads = TToHostThreads::Auto);

// The same run with nothing written: every record converted and checked.
TRunStatus CheckToHost(std::string_view pcPath, std::string_view instructionPath, TRunHost& host,
                       TRunCounts& counts);

}  // namespace qorv
