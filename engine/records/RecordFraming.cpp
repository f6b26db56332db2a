// SPDX-License-Identifier: Apache-2.0
// Walking descriptor words: IBM's form, lengths big-endian and counting the descriptor itself.

#include "records/RecordFraming.h"

namespace qorv {
namespace {

std::int64_t ShortLength(const std::uint8_t* word) { return word[0] << 8 | word[1]; }

bool ZeroLowHalf(const std::uint8_t* word) { return word[2] == 0 && word[3] == 0; }

// An RDW: length 4 to 32,760 in bytes 1-2, bytes 3-4 zero (a segment code of a spanned record is
// not zero, so such records are refused here).
std::int64_t RecordLengthOf(const std::uint8_t* word) {
  const std::int64_t length = ShortLength(word);
  return length >= DescriptorBytes && length <= MaxDescribedLength && ZeroLowHalf(word) ? length : -1;
}

// A BDW: with its first bit 0, length 8 to 32,760 in bytes 1-2 and bytes 3-4 zero; with its first
// bit 1 (the extended form), the length in the other 31 bits, 8 or more.
std::int64_t BlockLengthOf(const std::uint8_t* word) {
  constexpr std::int64_t Least = 2 * DescriptorBytes;
  if ((word[0] & 0x80) != 0) {
    const std::int64_t length = std::int64_t{word[0] & 0x7F} << 24 | word[1] << 16 | word[2] << 8 | word[3];
    return length >= Least ? length : -1;
  }
  const std::int64_t length = ShortLength(word);
  return length >= Least && length <= MaxDescribedLength && ZeroLowHalf(word) ? length : -1;
}

}  // namespace

TDescriptorWalker::TDescriptorWalker(TRecordFormat format, std::int64_t offset, std::int64_t fileSize)
    : Blocked(format == TRecordFormat::Bdw), FileSize(fileSize), Position_(offset) {}

TFrameStep TDescriptorWalker::Stop(TFrameStep step, std::int64_t at) {
  if (step == TFrameStep::Fault) Fault_ = at;
  if (step == TFrameStep::NeedMore) Needed_ = at;
  return step;
}

TFrameStep TDescriptorWalker::NextCarefully(const std::uint8_t* bytes, std::int64_t base, std::size_t size,
                                            bool atEnd, TFrame& frame) {
  const std::int64_t held = base + static_cast<std::int64_t>(size);
  const std::uint8_t* at = bytes + (Position_ - base);
  if (Blocked && (BlockEnd < 0 || Position_ == BlockEnd)) {
    BlockEnd = -1;
    if (Position_ == held && atEnd) return TFrameStep::End;
    if (held - Position_ < DescriptorBytes)
      return atEnd ? Stop(TFrameStep::Fault, Position_) : Stop(TFrameStep::NeedMore, Position_ + DescriptorBytes);
    const std::int64_t length = BlockLengthOf(at);
    if (length < 0) return Stop(TFrameStep::Fault, Position_);
    // A block is taken whole: one that runs past the file's end gives none of its records. A
    // file without a size (a pipe) shows that only at the block's end, so a block is held whole
    // first, up to the length of a block of the short form; a longer one (an extended BDW may
    // claim 2 GiB) is walked as its bytes come, a record at a time, and where the file ends
    // inside it, its records before that point are given and the fault is still its BDW's.
    const std::int64_t end = Position_ + length;
    if (FileSize >= 0 && end > FileSize) return Stop(TFrameStep::Fault, Position_);
    if (FileSize < 0 && end > held && length <= MaxDescribedLength)
      return atEnd ? Stop(TFrameStep::Fault, Position_) : Stop(TFrameStep::NeedMore, end);
    BlockStart = Position_;
    BlockEnd = end;
    Position_ += DescriptorBytes;
    at += DescriptorBytes;
  }
  if (!Blocked && Position_ == held && atEnd) return TFrameStep::End;
  // Bytes left for the RDW: up to the block's end, or up to what is held.
  const std::int64_t room = (Blocked ? BlockEnd : held) - Position_;
  // The file ends inside a block only where the block was walked as it came: its BDW is at fault.
  const std::int64_t cut = Blocked && BlockEnd > held ? BlockStart : Position_;
  if (room < DescriptorBytes) {
    if (Blocked && BlockEnd <= held) return Stop(TFrameStep::Fault, Position_);  // 1 to 3 bytes in the block
    return atEnd ? Stop(TFrameStep::Fault, cut) : Stop(TFrameStep::NeedMore, Position_ + DescriptorBytes);
  }
  if (held - Position_ < DescriptorBytes)
    return atEnd ? Stop(TFrameStep::Fault, cut) : Stop(TFrameStep::NeedMore, Position_ + DescriptorBytes);
  const std::int64_t length = RecordLengthOf(at);
  if (length < 0) return Stop(TFrameStep::Fault, Position_);
  const std::int64_t end = Position_ + length;
  if (Blocked && end > BlockEnd) return Stop(TFrameStep::Fault, Position_);
  if (end > held) return atEnd ? Stop(TFrameStep::Fault, cut) : Stop(TFrameStep::NeedMore, end);
  frame.Offset = Position_;
  frame.Length = static_cast<std::int32_t>(length - DescriptorBytes);
  Position_ = end;
  return TFrameStep::Record;
}

}  // namespace qorv
