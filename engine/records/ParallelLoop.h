// SPDX-License-Identifier: Apache-2.0
// The block loop on two cores: each thread reads a chunk of whole records at its own offset,
// converts it and writes its output at the offset that the chunks before it leave, so the data of
// a chunk never leaves the core that handles it. The calling thread shows what the run shows, in
// the order of a record-by-record run.
#pragma once

#include <optional>

#include "records/RecordLoops.h"

namespace qorv {

// Whether the run goes on two threads: both files must allow reads and writes at any offset;
// then as the options ask, or, by default, when the machine has a second core that is free at the
// start (for fixed-length records) and the input holds more than a few chunks.
bool ParallelLoopPays(const TConvInstructions& instructions, const TInputFile& input,
                      const TOutputFile& output, const TLoopOptions& options);

// Nothing when the second thread could not be started (nothing has been read or written then).
std::optional<TLoopResult> RunParallelLoop(const TConvInstructions& instructions, TInputFile& input,
                                           TOutputFile& output, TRunHost& host,
                                           const TLoopOptions& options);

}  // namespace qorv
