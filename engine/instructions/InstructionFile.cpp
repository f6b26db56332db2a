// SPDX-License-Identifier: Apache-2.0
// The instruction file reader: keyword lines, conversion lines and the line limit (99, or 9,999
// from a "limits=host" line on).

#include <climits>  // INT32_MAX
#include <cstdint>
#include <cstring>

#include "Engine.h"
#include "InstructionLines.h"
#include "Messages.h"

namespace qorv {
namespace {

constexpr int LineAreaSize = 80;  // a line piece of at most 79 bytes and its 00 byte

// Reads the next piece of a line as a text-mode read does: carriage returns are dropped and not
// counted, the first 0x1A ends the file, a line feed ends the piece and stays in it. False when
// nothing more can be read, and on a read error even after part of a piece.
class TLineReader {
 public:
  explicit TLineReader(std::FILE* file) : File(file) {}

  bool ReadPiece(char (&area)[LineAreaSize]) {
    int used = 0;
    while (used < LineAreaSize - 1) {
      const int c = AtEnd ? EOF : std::getc(File);
      if (c == EOF || c == InstructionFileEnd) {
        AtEnd = true;
        if (std::ferror(File)) return false;
        break;
      }
      if (IsDroppedFromInstructions(c)) continue;
      area[used++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    area[used] = '\0';
    Line += LineEnded ? 1 : 0;
    LineEnded = used > 0 && area[used - 1] == '\n';
    return used > 0;
  }

  // The 1-based line of the file that the last piece read belongs to: a line longer than an area
  // gives several pieces of one line.
  std::int32_t PieceLine() const { return Line; }

 private:
  std::FILE* File;
  bool AtEnd = false;
  std::int32_t Line = 0;
  bool LineEnded = true;
};

bool IsNumberSpace(char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }

// Leading white space, an optional sign, decimal digits; the rest is ignored. A value beyond 32
// bits saturates.
std::int32_t ReadNumber(const char* text) {
  while (IsNumberSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::int64_t value = 0;
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > limit) value = limit;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Splits `line` from `start` on at "," and calls store(field number, field text) as each field
// ends; a line feed or the end of the text ends the last field.
template <typename TStore>
void SplitFields(char* line, int start, TStore store) {
  int field = 0;
  char* begin = line + start;
  for (char* p = begin;; ++p) {
    const char c = *p;
    if (c != ',' && c != '\n' && c != '\0') continue;
    *p = '\0';
    store(field, begin);
    if (c != ',') return;
    ++field;
    begin = p + 1;
  }
}

void CopyText(char* to, std::size_t size, const char* from) {
  const std::size_t length = ::strnlen(from, size - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

bool StartsWith(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

void ReadSelectLine(char* line, TRecordSelector& selector) {
  selector.Enabled = '1';
  selector.StartColumn = 0;
  selector.EndColumn = 0;
  selector.KeyText[0] = '\0';
  SplitFields(line, 7, [&](int field, const char* text) {
    if (field == 0) selector.StartColumn = ReadNumber(text);
    if (field == 1) selector.EndColumn = ReadNumber(text);
    if (field == 2) CopyText(selector.KeyText, sizeof selector.KeyText, text);
  });
  const std::int64_t length =
      static_cast<std::int64_t>(selector.EndColumn) - selector.StartColumn + 1;
  selector.KeyLength = static_cast<std::int32_t>(
      length > INT32_MAX ? INT32_MAX : length < INT32_MIN ? INT32_MIN : length);
}

void ReadCaseLine(const char* line, char& caseOption) {
  const char* value = line + 8;
  if (std::strncmp(value, "lowercase-into-uppercase", 24) == 0) {
    caseOption = '1';
  } else if (std::strncmp(value, "uppercase-into-lowercase", 24) == 0) {
    caseOption = '2';
  }
}

// "format=" and a value recognised by its prefix, whatever follows it.
void ReadFormatLine(const char* line, char& format) {
  const char* value = line + 7;
  format = StartsWith(value, "fixed") ? 'f'
           : StartsWith(value, "rdw") ? 'r'
           : StartsWith(value, "bdw") ? 'b'
                                      : '?';
}

void ReadConversionLine(char* line, TConvEntry& entry) {
  entry = TConvEntry{};  // fields the line does not give are 0 and empty names
  SplitFields(line, 0, [&](int field, const char* text) {
    switch (field) {
      case 0: entry.StartColumn = ReadNumber(text); break;
      case 1: entry.EndColumn = ReadNumber(text); break;
      case 2: CopyText(entry.FromCode, sizeof entry.FromCode, text); break;
      case 3: CopyText(entry.ToCode, sizeof entry.ToCode, text); break;
      case 4: entry.Decimals = ReadNumber(text); break;
      default: break;
    }
  });
}

}  // namespace

void ReadInstructions(std::FILE* file, TConvInstructions& instructions, TRunHost& host) {
  // The entries grow with the lines read, the vector doubling its room: the 9,999 entries of a
  // host-size file are moved fewer than twice each, while room for all of them taken at the start
  // cost 1.7 MB of fresh memory on every read, of a file of a few lines too.
  TLineReader reader(file);
  char line[LineAreaSize];
  while (reader.ReadPiece(line)) {
    const std::int32_t lineNumber = reader.PieceLine();
    if (StartsWith(line, "length=")) {
      instructions.RecordLength = ReadNumber(line + 7);
      instructions.RecordLengthLine = lineNumber;
    } else if (StartsWith(line, "code=CR,LF")) {
      instructions.LineEnd = 'd';
    } else if (StartsWith(line, "code=CR")) {
      instructions.LineEnd = 'm';
    } else if (StartsWith(line, "code=LF")) {
      instructions.LineEnd = 'u';
    } else if (StartsWith(line, "select=")) {
      ReadSelectLine(line, instructions.Selector);
      instructions.SelectorLine = lineNumber;
    } else if (StartsWith(line, "convert=")) {
      ReadCaseLine(line, instructions.CaseOption);
    } else if (StartsWith(line, "format=")) {
      ReadFormatLine(line, instructions.RecordFormat);
      instructions.RecordFormatLine = lineNumber;
    } else if (StartsWith(line, "limits=host")) {
      instructions.Limits = 'h';
    } else {
      instructions.Entries.resize(static_cast<std::size_t>(instructions.EntryCount) + 1);
      TConvEntry& entry = instructions.Entries[static_cast<std::size_t>(instructions.EntryCount)];
      ReadConversionLine(line, entry);
      entry.Line = lineNumber;
      if (++instructions.EntryCount == EntryLimit(instructions)) {
        TMessagePlace place;
        place.Kind = TPlaceKind::Instruction;
        place.Line = lineNumber;
        place.Entry = &entry;
        host.ShowPlacedMessage(instructions.Limits == 'h' ? MsgTooManyEntriesHost : MsgTooManyEntries, place);
        return;
      }
    }
  }
}

}  // namespace qorv
