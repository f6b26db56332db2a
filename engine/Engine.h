// The conversion engine's public face: instruction types, the host interface and the entry points.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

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
  std::int32_t Decimals = 0;  // used by number ranges only ("pac", "zon", "bin", "ubin")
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

inline constexpr int MaxEntries = 99;
inline constexpr int MaxRecordLength = 5000;

// The whole instruction file, as one run uses it. RecordLength 0 means "never given".
struct TConvInstructions {
  std::int32_t RecordLength = 0;
  char LineEnd = '0';     // '0' none, 'd' CR LF, 'm' CR, 'u' LF
  TRecordSelector Selector;
  char CaseOption = '0';  // '0' none, '1' lower into upper, '2' upper into lower
  std::int32_t EntryCount = 0;
  TConvEntry Entries[MaxEntries];
};

// What the engine needs of its host (the window, the command line, a test): a message box that
// returns when closed, and the position of a progress bar from 0 to 100. Called per message and per
// 100 records, never per byte.
class TRunHost {
 public:
  virtual void ShowRunMessage(std::string_view text) = 0;
  virtual void SetProgress(int position) = 0;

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
  Failed,     // ended early, or after a read or write failure
};

// One whole conversion, from the paths to the summary. Paths are byte strings; an empty one is
// refused with its own message.
TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host);

// A part of a run, for a driver that spreads one file over many runs (a cluster, an array job).
// The input is read from byte From, a record boundary, up to byte To (-1: the end of the file);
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
};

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
// Completed when the run would have gone on to its records.
TRunStatus PlanSlices(std::string_view outputPath, std::string_view inputPath,
                      std::string_view instructionPath, TRunHost& host, std::int64_t sliceBytes,
                      std::vector<TSlicePlan>& slices);

}  // namespace qorv
