// SPDX-License-Identifier: Apache-2.0
// Reading PC records in blocks: fixed records are cut from the block, lines found with memchr.

#include "records/PcRecordReader.h"

#include <algorithm>
#include <cstring>

namespace qorv {

// Hands out the records of an input file one at a time, through a block that Fill refills once Pos
// has reached End. Next picks the fixed-width or the line path by LineEnd, and both copy piece by
// piece, so a record may span several blocks. Taken advances with the bytes used, not the bytes
// read, and gives each record its offsets.
TPcRecordReader::TPcRecordReader(TInputFile& input, std::int32_t width, TLineEnd lineEnd)
    : Input(input), Width(width), LineEnd(lineEnd), Buffer(std::size_t{256} << 10) {}

bool TPcRecordReader::Fill() {
  if (Pos < End) return true;
  if (Input.AtEnd() || Input.Failed()) return false;
  End = Input.Read(Buffer.data(), Buffer.size());
  Pos = 0;
  return End > 0;
}

bool TPcRecordReader::Next(std::uint8_t* record, TPcRecord& info) {
  return LineEnd == TLineEnd::None ? NextFixed(record, info) : NextLine(record, info);
}

bool TPcRecordReader::NextFixed(std::uint8_t* record, TPcRecord& info) {
  info.Offset = Taken;
  std::int32_t have = 0;
  while (have < Width) {
    if (!Fill()) {
      // A short tail is kept only at a true end of file; after a failed read the partial record is
      // dropped.
      if (!Input.Failed() && have > 0) Rest.assign(record, record + have);
      return false;
    }
    const std::size_t n = std::min<std::size_t>(End - Pos, static_cast<std::size_t>(Width - have));
    std::memcpy(record + have, Buffer.data() + Pos, n);
    Pos += n;
    have += static_cast<std::int32_t>(n);
    Taken += static_cast<std::int64_t>(n);
  }
  info.Given = Width;
  info.Length = Width;
  info.End = Taken;
  return true;
}

bool TPcRecordReader::NextLine(std::uint8_t* record, TPcRecord& info) {
  const std::uint8_t end = LineEnd == TLineEnd::Cr ? 0x0D : 0x0A;
  info.Offset = Taken;
  std::int32_t given = 0;
  std::int64_t length = 0;
  std::uint8_t last = 0;
  bool any = false;
  bool ended = false;
  while (!ended) {
    if (!Fill()) {
      // With no byte taken for this line, the file ended right after the previous line end, so
      // there is no extra empty record.
      if (!any || Input.Failed()) return false;
      break;  // a last line without its end
    }
    any = true;
    const std::uint8_t* from = Buffer.data() + Pos;
    const auto* found = static_cast<const std::uint8_t*>(std::memchr(from, end, End - Pos));
    const std::size_t n = found != nullptr ? static_cast<std::size_t>(found - from) : End - Pos;
    const std::size_t kept = std::min<std::size_t>(n, static_cast<std::size_t>(Width - given));
    std::memcpy(record + given, from, kept);
    given += static_cast<std::int32_t>(kept);
    // Kept across blocks: when a CR closes one block and the LF opens the next, n is 0 and the CR
    // is still known.
    if (n > 0) last = from[n - 1];
    length += static_cast<std::int64_t>(n);
    Pos += n;
    Taken += static_cast<std::int64_t>(n);
    if (found != nullptr) {
      ++Pos;
      ++Taken;
      ended = true;
    }
  }
  // CR LF: the CR belongs to the line's end.
  if (ended && end == 0x0A && length > 0 && last == 0x0D) {
    // The CR is taken off the record only if it was copied. With width 80, a line of 80 characters
    // and CR LF has length 81 but given 80, so only length drops, to 80.
    if (given == length) --given;
    --length;
  }
  std::memset(record + given, 0x20, static_cast<std::size_t>(Width - given));
  info.Given = given;
  info.Length = length;
  info.End = Taken;
  return true;
}

}  // namespace qorv
