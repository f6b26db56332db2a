// SPDX-License-Identifier: Apache-2.0
// The record loop of a run back to the host: PC records read in batches, each batch built into
// host records (on a second thread while the calling thread reads the next batch and writes the
// last, where the machine has a second core), then its messages shown, its records selected and
// written, in record order. Both thread counts show, call and write exactly the same.
#pragma once

#include <cstdint>

#include "Engine.h"
#include "files/FileIO.h"
#include "records/PcRecordReader.h"
#include "records/ReversePlan.h"
#include "ToHost.h"

namespace qorv {

enum class TReverseEnd { Finished, ReadFailed, WriteFailed, Stopped };

struct TReverseResult {
  TReverseEnd End = TReverseEnd::Finished;
  std::int64_t Read = 0;
  std::int64_t Written = 0;
};

TReverseResult RunReverseLoop(const TConvInstructions& instructions, const TReverseLayout& layout,
                              TPcRecordReader& reader, std::int64_t inputSize, TOutputFile& output,
                              TRunHost& host, TToHostThreads threads);

}  // namespace qorv
