// The record loops of a run, from the first read to the last write: the block loop that runs
// conversions (segment by segment over blocks of records, on a second thread where the machine
// has one), and the plain record-by-record loop kept as its reference. Both show the same
// messages in the same order, make the same progress calls and write the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Engine.h"
#include "files/FileIO.h"
#include "kernels/KernelLevel.h"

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

// FramingFault: a descriptor of a variable-length file cannot be right; the records before it
// were handled. Stopped: the host asked to stop; the output holds the whole records of the blocks
// handled.
enum class TLoopEnd { Finished, FirstReadFailed, LaterReadFailed, WriteFailed, FramingFault, Stopped };

struct TLoopResult {
  TLoopEnd End = TLoopEnd::Finished;
  std::int64_t FaultOffset = -1;  // FramingFault: the 0-based input offset of the descriptor
  std::int64_t RecordsRead = 0;
  std::int64_t RecordsWritten = 0;
  // A finished loop: the bytes after the last whole record, too few for a record, which are
  // neither converted, written nor counted.
  std::vector<std::uint8_t> LeftOver;
};

// For instructions that passed the checks.
TLoopResult RunBlockLoop(const TConvInstructions& instructions, TInputFile& input,
                         TOutputFile& output, TRunHost& host, const TLoopOptions& options);
// The block loop for records after descriptor words ("format=rdw" and "format=bdw"), on the
// calling thread.
TLoopResult RunVariableBlockLoop(const TConvInstructions& instructions, TInputFile& input,
                                 TOutputFile& output, TRunHost& host, const TLoopOptions& options);
TLoopResult RunRecordByRecordLoop(const TConvInstructions& instructions, TInputFile& input,
                                  TOutputFile& output, TRunHost& host, const TLoopOptions& options);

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

// The progress position after `recordsRead` records of `recordLength` bytes of an input of
// `inputLength` bytes; none (-1) for an input without a size, such as a pipe.
int ProgressAt(std::int64_t recordsRead, std::int64_t recordLength, std::int64_t inputLength);

// The size of an output block for a plan's output records: at least one record.
std::size_t OutputBlockBytes(const TLoopOptions& options, std::size_t outputLength);

// The records of a chunk of the two-thread loop: ChunkBytes of them, at least one, and at least
// LeastChunkRecords as far as they fit in 1 MiB.
std::size_t ParallelChunkRecords(const TLoopOptions& options, std::size_t recordLength);

}  // namespace qorv
