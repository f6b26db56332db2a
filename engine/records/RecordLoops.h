// SPDX-License-Identifier: Apache-2.0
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
#include "RunSettings.h"
#include "files/FileIO.h"

namespace qorv {

// FramingFault: a descriptor of a variable-length file cannot be right; the records before it
// were handled. Stopped: the host asked to stop; the output holds the whole records of the blocks
// handled.
enum class TLoopEnd { Finished, FirstReadFailed, LaterReadFailed, WriteFailed, FramingFault, Stopped };

struct TLoopResult {
  TLoopEnd End = TLoopEnd::Finished;
  std::int64_t FaultOffset = -1;  // FramingFault: the 0-based input offset of the descriptor
  std::int64_t RecordsRead = 0;
  std::int64_t RecordsWritten = 0;
  // WriteFailed, records of varying length: the end of the last record written whole, to which
  // the output is cut back; -1 where the record length gives it.
  std::int64_t WholeOutput = -1;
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

// The progress position after `recordsRead` records of `recordLength` bytes of an input of
// `inputLength` bytes; none (-1) for an input without a size, such as a pipe.
int ProgressAt(std::int64_t recordsRead, std::int64_t recordLength, std::int64_t inputLength);

// The size of an output block for a plan's output records: at least one record.
std::size_t OutputBlockBytes(const TLoopOptions& options, std::size_t outputLength);

// The records of a chunk of the two-thread loop: ChunkBytes of them, at least one, and at least
// LeastChunkRecords as far as they fit in 1 MiB.
std::size_t ParallelChunkRecords(const TLoopOptions& options, std::size_t recordLength);

}  // namespace qorv
