// SPDX-License-Identifier: Apache-2.0
// The conversion engine's public face: instruction types, the host interface and the entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "Limits.h"

namespace qorv {

// A code field of a conversion line is kept whole (a line holds at most 79 bytes), so an overlong
// name such as "stringx" can never be cut down into a valid one.
inline constexpr int CodeFieldSize = 80;

// One conversion line of the instruction file.
struct TConvEntry {
  std::int32_t StartColumn = 0;  // 1-based, inclusive
  std::int32_t EndColumn = 0;    // 1-based, inclusive
  char FromCode[CodeFieldSize] = {};
  char ToCode[CodeFieldSize] = {};
  std::int32_t Decimals = 0;  // used by number ranges only ("pac", "upac", "zon", "uzon", "bin", "ubin")
  std::int32_t Line = 0;      // the line of the instruction file it was read from, 1-based
};

// The "select=" line.
struct TRecordSelector {
  char Enabled = '0';  // '0' every record, '1' only records that carry the key
  std::int32_t StartColumn = 0;
  std::int32_t EndColumn = 0;
  std::int32_t KeyLength = 0;  // EndColumn - StartColumn + 1
  char KeyText[84] = {};       // hexadecimal as written
  std::uint8_t KeyBytes[84] = {};  // decoded by CheckInstructions, 00-terminated
};

// The whole instruction file, as one run uses it. RecordLength 0 means "never given".
struct TConvInstructions {
  std::int32_t RecordLength = 0;
  char LineEnd = '0';     // '0' none, 'd' CR LF, 'm' CR, 'u' LF
  TRecordSelector Selector;
  char CaseOption = '0';  // '0' none, '1' lower into upper, '2' upper into lower
  // 'f' fixed-length records, 'r' each record after a record descriptor word, 'b' blocks of such
  // records after a block descriptor word, '?' a value the reader did not know.
  char RecordFormat = 'f';
  char Limits = '0';      // '0' 99 lines and 5,000 bytes, 'h' ("limits=host") 9,999 and 32,760
  std::int32_t EntryCount = 0;
  // EntryCount of them, in the order of the file until the checks order them. Held apart from the
  // instructions, as thousands of lines do not belong on a stack.
  std::vector<TConvEntry> Entries;
  // The lines of the instruction file that set RecordLength and Selector last; 0 for none.
  std::int32_t RecordLengthLine = 0;
  std::int32_t SelectorLine = 0;
  std::int32_t RecordFormatLine = 0;
};

// Where a message comes from, for a host that keeps an account of a run (the report of
// qorv-convert). The pointers are valid only during the call that hands the place over.
enum class TPlaceKind : std::uint8_t {
  Run,          // the run as a whole: paths, files, the summary
  Instruction,  // the instruction file, at Line (0 when no line gave the value at fault)
  Field,        // the range Entry of record Record, whose input bytes are Bytes
  Tail,         // the ByteCount bytes after the last whole record, from Offset on
  Framing,      // the descriptor at Offset of a variable-length file, before record Record
};

struct TMessagePlace {
  TPlaceKind Kind = TPlaceKind::Run;
  std::int32_t Line = 0;                // Instruction: 1-based
  std::int64_t Record = 0;              // Field: 1-based; Tail, Framing: the record it would have been
  std::int64_t Offset = 0;              // Field: of the record in the input; Tail: of the tail;
                                        // Framing: of the descriptor at fault (0-based)
  const TConvEntry* Entry = nullptr;    // Field, and an Instruction message about one range
  const std::uint8_t* Bytes = nullptr;  // Field: the range; Tail: the bytes left over, if known
  std::size_t ByteCount = 0;            // of Bytes; Tail: the bytes left over
};

// Where the faults of one range lie, for a host that names the part of a range at fault (a range
// that covers several fields of a record layout): the offsets, within the `count` input bytes of
// the range that `entry` (a line that passed the checks) converts, of the first byte of each
// fault that shows the message `text`, in the order a run shows them. Empty where a fault has no
// place of its own inside its range (a number is at fault as a whole).
std::vector<std::size_t> FaultOffsets(const TConvEntry& entry, const std::uint8_t* bytes, std::size_t count,
                                      std::string_view text);

// The most conversion lines the reader takes, and the longest record the checks accept.
constexpr int EntryLimit(const TConvInstructions& instructions) {
  return instructions.Limits == 'h' ? HostMaxEntries : MaxEntries;
}
constexpr int RecordLengthLimit(const TConvInstructions& instructions) {
  return instructions.Limits == 'h' ? HostMaxRecordLength : MaxRecordLength;
}

// What the engine needs of its host (the window, the command line, a test): a message box that
// returns when closed, and the position of a progress bar from 0 to 100. Called per message and per
// 100 records, never per byte.
class TRunHost {
 public:
  virtual void ShowRunMessage(std::string_view text) = 0;
  virtual void SetProgress(int position) = 0;
  // A warning about one field of one record, after which the run goes on. A host that lets its
  // user stop seeing warnings tells them apart here; any other shows them as messages.
  virtual void ShowRunWarning(std::string_view text) { ShowRunMessage(text); }
  // Asked once per block of records, never per record: true ends the run after that block, its
  // records written whole, with "変換を中止しました。" and the summary.
  virtual bool StopRequested() { return false; }
  // A message with where it comes from, made only where the engine knows the place (messages of
  // the instruction file, of faulty fields and of an incomplete last record; faults are rare, so
  // records without one cost nothing). A host that keeps no account shows the text alone.
  // A message about a field is a warning.
  virtual void ShowPlacedMessage(std::string_view text, const TMessagePlace& place) {
    if (place.Kind == TPlaceKind::Field)
      ShowRunWarning(text);
    else
      ShowRunMessage(text);
  }

 protected:
  ~TRunHost() = default;
};

// Reads an instruction file (opened in binary mode; the reader drops carriage returns and stops at
// the first 0x1A as a text-mode read does) into `instructions`, which holds the defaults.
void ReadInstructions(std::FILE* file, TConvInstructions& instructions, TRunHost& host);

// Tests the instructions, shows one message per failed test, decodes the selector key and orders
// the entries by StartColumn. True when every test passed.
bool CheckInstructions(TConvInstructions& instructions, TRunHost& host);

enum class TRunStatus {
  Completed,  // reached the summary with every record read and written
  Failed,     // ended early, stopped by the host, after a read or write failure, or with bytes
              // left after the last record
};

// One whole conversion, from the paths to the summary. Paths are byte strings; an empty one is
// refused with its own message.
TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host);

// A part of a run, for a driver that spreads one file over many runs (a cluster, an array job).
// The input is read from byte From, a record boundary (for records after descriptor words, a
// descriptor that a plan found: an RDW, or a BDW for blocks), up to byte To (-1: the end of the file);
// the output is created or emptied as in any run, or, with OutputAt set, written from that byte
// of the existing output file on, without emptying it, so that runs side by side fill one file.
struct TRunSlice {
  std::int64_t From = 0;
  std::int64_t To = -1;
  std::int64_t OutputAt = -1;
};

// How far a run went, for a driver to add up.
enum class TRunEnd {
  BeforeRecords,    // ended before its record loop (a path, an open, the checks, the slice)
  Finished,         // reached the end of its input
  FirstReadFailed,  // the read of its first record failed; no summary
  LaterReadFailed,  // a later read failed; the records before it written, then the summary
  WriteFailed,      // a write failed; no summary
};

struct TRunCounts {
  TRunEnd End = TRunEnd::BeforeRecords;
  std::int64_t RecordsRead = 0;
  std::int64_t RecordsWritten = 0;
  std::int64_t OutputBytes = 0;  // written from the start of the output (or OutputAt) on
  std::int64_t LeftOverBytes = 0;  // after the last whole record, not converted
};

// Whether the run showed its summary: it read its records, to the end or to a fault.
constexpr bool ReachedSummary(const TRunCounts& counts) {
  return counts.End == TRunEnd::Finished || counts.End == TRunEnd::LaterReadFailed;
}

// RunConversion over a slice, giving its counts.
TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host, const TRunSlice& slice,
                         TRunCounts& counts);

// One slice of a plan: input bytes [From, To) holding `Records` whole records, and the place of
// its output in the one output file (-1 when it depends on the records, as with a selector).
struct TSlicePlan {
  std::int64_t From = 0;
  std::int64_t To = 0;
  std::int64_t Records = 0;
  std::int64_t OutputAt = -1;
};

// Does what a run does before its record loop, with the same messages (the output is created or
// emptied), then divides the input into slices of about `sliceBytes` bytes that begin and end on
// record boundaries, the last one taking the file's end; an empty input gives one empty slice.
// A variable-length file is walked from its start for its descriptors; an input without a size
// (a pipe) is one slice with To and Records -1. Completed when the run would have gone on to its
// records.
TRunStatus PlanSlices(std::string_view outputPath, std::string_view inputPath,
                      std::string_view instructionPath, TRunHost& host, std::int64_t sliceBytes,
                      std::vector<TSlicePlan>& slices);

// A run without an output: the same checks, records and messages as RunConversion, every record
// converted in memory and nothing written. Completed when every byte of the input made a record.
TRunStatus CheckConversion(std::string_view inputPath, std::string_view instructionPath,
                           TRunHost& host, TRunCounts& counts);

}  // namespace qorv
