// SPDX-License-Identifier: Apache-2.0
// The records of a PC file for a run back to the host: fixed records of the PC width, or lines
// ended by LF (a CR just before it belongs to the end) or, for "code=CR", by CR. A line is padded
// with spaces to the width, or cut to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/FileIO.h"
#include "instructions/RecordRules.h"

namespace qorv {

struct TPcRecord {
  std::int32_t Given = 0;     // bytes of the record before the padding
  std::int64_t Length = 0;    // bytes of the line without its end (a cut line is longer than the width)
  std::int64_t Offset = 0;    // of its first byte in the file
  std::int64_t End = 0;       // of the first byte after it and its line end
};

class TPcRecordReader {
 public:
  // `lineEnd` as the instruction file's "code=" line gives it: none for fixed records.
  TPcRecordReader(TInputFile& input, std::int32_t width, TLineEnd lineEnd);

  // The next record into `record` (width bytes); false at the end of the file or after a failed
  // read (Failed then tells).
  bool Next(std::uint8_t* record, TPcRecord& info);
  bool Failed() const { return Input.Failed(); }
  // Fixed records: the bytes after the last whole record.
  const std::vector<std::uint8_t>& LeftOver() const { return Rest; }
  // Bytes taken from the file so far.
  std::int64_t Consumed() const { return Taken; }

 private:
  bool Fill();
  bool NextFixed(std::uint8_t* record, TPcRecord& info);
  bool NextLine(std::uint8_t* record, TPcRecord& info);

  TInputFile& Input;
  std::int32_t Width;
  TLineEnd LineEnd;
  std::vector<std::uint8_t> Buffer;
  std::size_t Pos = 0;
  std::size_t End = 0;
  std::int64_t Taken = 0;
  std::vector<std::uint8_t> Rest;
};

}  // namespace qorv
