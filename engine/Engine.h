// The conversion engine's public face: instruction types, the host interface and the entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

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
  // The lines of the instruction file that set RecordLength and Selector last; 0 for none.
  std::int32_t RecordLengthLine = 0;
  std::int32_t SelectorLine = 0;
};

// Where a message comes from, for a host that keeps an account of a run (the report of
// qorv-convert). The pointers are valid only during the call that hands the place over.
enum class TPlaceKind : std::uint8_t {
  Run,          // the run as a whole: paths, files, the summary
  Instruction,  // the instruction file, at Line (0 when no line gave the value at fault)
  Field,        // the range Entry of record Record, whose input bytes are Bytes
  Tail,         // the ByteCount bytes after the last whole record, from Offset on
};

struct TMessagePlace {
  TPlaceKind Kind = TPlaceKind::Run;
  std::int32_t Line = 0;                // Instruction: 1-based
  std::int64_t Record = 0;              // Field: 1-based; Tail: the record it would have been
  std::int64_t Offset = 0;              // Field: of the record in the input; Tail: of the tail
  const TConvEntry* Entry = nullptr;    // Field, and an Instruction message about one range
  const std::uint8_t* Bytes = nullptr;  // Field: the range; Tail: the bytes left over, if known
  std::size_t ByteCount = 0;            // of Bytes; Tail: the bytes left over
};

// What the engine needs of its host (the window, the command line, a test): a message box that
// returns when closed, and the position of a progress bar from 0 to 100. Called per message and per
// 100 records, never per byte.
class TRunHost {
 public:
  virtual void ShowRunMessage(std::string_view text) = 0;
  virtual void SetProgress(int position) = 0;
  // A message with where it comes from, made only where the engine knows the place (messages of
  // the instruction file, of faulty fields and of an incomplete last record; faults are rare, so
  // records without one cost nothing). A host that keeps no account shows the text alone.
  virtual void ShowPlacedMessage(std::string_view text, const TMessagePlace& place) {
    static_cast<void>(place);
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
  Failed,     // ended early, or after a read or write failure, or left bytes after the last record
};

// One whole conversion, from the paths to the summary. Paths are byte strings; an empty one is
// refused with its own message.
TRunStatus RunConversion(std::string_view outputPath, std::string_view inputPath,
                         std::string_view instructionPath, TRunHost& host);

// What a run that reached its summary counted.
struct TRunCounts {
  bool ReachedSummary = false;
  std::int64_t RecordsRead = 0;
  std::int64_t RecordsWritten = 0;
  std::int64_t LeftOverBytes = 0;  // after the last whole record
};

// A run without an output: the same checks, records and messages as RunConversion, every record
// converted in memory and nothing written. Completed when every byte of the input made a record.
TRunStatus CheckConversion(std::string_view inputPath, std::string_view instructionPath,
                           TRunHost& host, TRunCounts& counts);

}  // namespace qorv
