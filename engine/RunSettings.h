// SPDX-License-Identifier: Apache-2.0
// How a host asks for a run beyond the instruction file: the loop that converts, its threads and
// chunks, a check without an output, an open that never waits, and a table in place of the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Engine.h"
#include "KernelLevel.h"

namespace qorv {

struct TTableOptions;

enum class TThreads {
  Auto,    // a second thread when the machine has a second core and the input more than a chunk
  Never,   // everything on the calling thread
  Always,  // a second thread for any input (tests)
};

struct TLoopOptions {
  TKernelLevel Kernels = ActiveKernelLevel();
  TThreads Threads = TThreads::Auto;
  // Input is read in chunks of this size and output written in blocks of this size at
  // block-aligned offsets, whatever the record lengths. A block is at least one output record.
  std::size_t ChunkBytes = std::size_t{256} << 10;
  std::size_t BlockBytes = std::size_t{256} << 10;
  // The block loop takes at least this many records a chunk and a batch (up to 1 MiB of them):
  // records of many kilobytes would otherwise come some twenty to a chunk, and the costs of a chunk
  // and of each of the hundreds of fields of a batch (a hand-over between threads, a loop call, the
  // set-up of its registers) would be spread over too few records. Not more: a chunk's input and
  // output then leave the core's cache before they are written (measured on 12,000-byte records,
  // batches of 64 are slower than 32 at the AVX2 level). Tests that look at chunk boundaries set
  // it to 1.
  std::size_t LeastChunkRecords = 32;
};

// How a run converts: the block loop with its options, or the record-by-record reference.
struct TRunSettings {
  bool RecordByRecord = false;
  // For a host that must never wait on an open (the window): a FIFO, terminal or device that is
  // not ready at once is refused with the open message of its file, as if it could not be opened.
  bool NeverBlockOnOpen = false;
  TLoopOptions Loop;
  // A check of the instructions and the input: every record converted and nothing written, the
  // output path neither needed nor touched.
  bool CheckOnly = false;
  // A run that writes a table in place of the output records (TableOptions.h); none for nullptr.
  const TTableOptions* Table = nullptr;
};

// RunConversion with the loop chosen.
TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host,
                         const TRunSettings& settings);
TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host,
                         const TRunSettings& settings, const TRunSlice& slice, TRunCounts& counts);

// PlanSlices with the settings of the runs of the slices (a table's map checked, and no slice
// placed in the output: rows vary in length).
TRunStatus PlanSlices(std::string_view outputPath, std::string_view inputPath,
                      std::string_view instructionPath, TRunHost& host, const TRunSettings& settings,
                      std::int64_t sliceBytes, std::vector<TSlicePlan>& slices);

}  // namespace qorv
