// SPDX-License-Identifier: Apache-2.0
// The text of the lines of an instruction file that a report row quotes: read as the run reads
// the file, and no further, so that the report holds no more of it in memory than the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorv {

class TInstructionLines {
 public:
  // The longest text a row quotes of a line; a longer line is cut there.
  static constexpr std::size_t MaxText = 256;

  // Reads the lines of the file at `path` as the run's reader takes them (pieces of at most 79
  // bytes, carriage returns dropped, the file ended at its first 0x1A, as many conversion lines as
  // the run takes), keeping those that a message can name: the conversion lines and the last
  // "length=", "select=" and "format=" lines. A file that is not a regular file (a FIFO, a device)
  // is not read: its bytes belong to the run.
  void Read(const std::string& path);

  // The text of line `line` (1-based), cut at MaxText; empty for a line not kept.
  std::string Text(std::int32_t line) const;

 private:
  struct TLine {
    std::int32_t Number = 0;
    std::string Text;
  };
  std::vector<TLine> Entries;  // in line order
  TLine LastLength, LastSelect, LastFormat;
};

}  // namespace qorv
