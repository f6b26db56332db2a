// SPDX-License-Identifier: Apache-2.0
// Reading the lines of an instruction file for the report.

#include "QuotedInstructionLines.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Engine.h"
#include "InstructionLines.h"

namespace qorv {
namespace {

constexpr int PieceBytes = 79;  // of a line, as the run's reader takes it

bool StartsWith(std::string_view piece, std::string_view prefix) { return piece.substr(0, prefix.size()) == prefix; }

// What the run's reader makes of a piece that starts this way: a keyword line, or a conversion
// line for anything else.
enum class TPieceKind { Length, Select, Format, Limits, OtherKeyword, Conversion };

TPieceKind KindOf(std::string_view piece) {
  if (StartsWith(piece, "length=")) return TPieceKind::Length;
  if (StartsWith(piece, "select=")) return TPieceKind::Select;
  if (StartsWith(piece, "format=")) return TPieceKind::Format;
  if (StartsWith(piece, "limits=host")) return TPieceKind::Limits;
  if (StartsWith(piece, "code=CR") || StartsWith(piece, "code=LF") || StartsWith(piece, "convert="))
    return TPieceKind::OtherKeyword;
  return TPieceKind::Conversion;
}

}  // namespace

void TInstructionLines::Read(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return;
  std::int32_t lineNumber = 1;
  std::string text;           // of the line being read, up to MaxText bytes
  TLine* keyword = nullptr;   // the slot of the line being read, if it is one
  bool conversion = false;    // some piece of the line being read is a conversion line
  int entries = 0;
  int limit = MaxEntries;
  std::string piece;
  const auto endLine = [&] {
    if (conversion) Entries.push_back({lineNumber, text});
    if (keyword != nullptr) *keyword = {lineNumber, text};
    ++lineNumber;
    text.clear();
    keyword = nullptr;
    conversion = false;
  };
  bool ended = false;
  while (!ended && entries < limit) {
    // One piece: up to 79 bytes, a line feed ending it.
    piece.clear();
    bool lineEnded = false;
    while (static_cast<int>(piece.size()) < PieceBytes) {
      const int c = std::getc(file);
      if (c == EOF || c == InstructionFileEnd) {
        ended = true;
        break;
      }
      if (IsDroppedFromInstructions(c)) continue;
      if (c == '\n') {
        lineEnded = true;
        break;
      }
      piece += static_cast<char>(c);
    }
    if (piece.empty() && !lineEnded) break;
    text.append(piece, 0, std::min(piece.size(), MaxText - text.size()));
    switch (KindOf(piece)) {
      case TPieceKind::Length: keyword = &LastLength; break;
      case TPieceKind::Select: keyword = &LastSelect; break;
      case TPieceKind::Format: keyword = &LastFormat; break;
      case TPieceKind::Limits: limit = HostMaxEntries; break;
      case TPieceKind::OtherKeyword: break;
      case TPieceKind::Conversion:
        conversion = true;
        ++entries;
        break;
    }
    if (lineEnded) endLine();
  }
  if (!text.empty() || conversion || keyword != nullptr) endLine();
  std::fclose(file);
}

std::string TInstructionLines::Text(std::int32_t line) const {
  for (const TLine* keyword : {&LastLength, &LastSelect, &LastFormat})
    if (keyword->Number == line && line > 0) return keyword->Text;
  const auto found = std::lower_bound(Entries.begin(), Entries.end(), line,
                                      [](const TLine& entry, std::int32_t number) { return entry.Number < number; });
  return found != Entries.end() && found->Number == line ? found->Text : std::string();
}

}  // namespace qorv
