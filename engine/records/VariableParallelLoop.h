// SPDX-License-Identifier: Apache-2.0
// The block loop over records after descriptor words on two cores: the records framed a chunk at a
// time in file order, each chunk's records converted and written by the thread that framed them,
// what they show shown by the calling thread in the order of a record-by-record run.
#pragma once

#include <optional>

#include "records/RecordLoops.h"

namespace qorv {

// For a run that ParallelLoopPays for. Nothing when the second thread could not be started
// (nothing has been read or written then).
std::optional<TLoopResult> RunVariableParallelLoop(const TConvInstructions& instructions, TInputFile& input,
                                                   TOutputFile& output, TRunHost& host,
                                                   const TLoopOptions& options);

}  // namespace qorv
