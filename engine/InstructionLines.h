// SPDX-License-Identifier: Apache-2.0
// The instruction file's lines as a text-mode read gives them: the first 0x1A ends the file,
// carriage returns are dropped and not counted, a line feed ends a line. The engine's reader and
// the report of qorv-convert, which quotes a line by its number, count lines by these rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorv {

inline constexpr int InstructionFileEnd = 0x1A;

constexpr bool IsDroppedFromInstructions(int c) { return c == '\r'; }

// The lines of a whole instruction file, the first one numbered 1 at index 0.
inline std::vector<std::string> InstructionLines(std::string_view content) {
  content = content.substr(0, content.find(static_cast<char>(InstructionFileEnd)));
  std::vector<std::string> lines(1);
  for (const char c : content) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (!IsDroppedFromInstructions(c)) {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace qorv
