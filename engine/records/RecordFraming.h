// SPDX-License-Identifier: Apache-2.0
// Record boundaries of variable-length files: the descriptor words walked in file order, each
// checked, up to the first one that cannot be right. Every loop over such a file finds its
// records here, and so can anything that needs their boundaries without converting them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Limits.h"
#include "files/FileIO.h"
#include "instructions/RecordRules.h"

namespace qorv {

// The RDW of an output record of `length` bytes, the RDW included, in the same IBM form as the
// input's: the length big-endian in bytes 1-2 (up to 65,535, as conversions may widen a record
// past 32,760), bytes 3-4 zero.
// The longest output record: the data bytes of the longest record, each of the layout's widened to
// at most five (a one-byte binary field writes a sign, three digits and a point), and its RDW.
static_assert(MaxDescribedLength + 4 * MaxRecordLength <= 0xFFFF,
              "an output record must fit the two length bytes of its RDW");
inline void PutRecordDescriptor(std::uint8_t* out, int length) {
  out[0] = static_cast<std::uint8_t>(length >> 8);
  out[1] = static_cast<std::uint8_t>(length);
  out[2] = 0;
  out[3] = 0;
}

// A record found: the file offset of its RDW, and the bytes of data that follow the RDW.
struct TFrame {
  std::int64_t Offset = 0;
  std::int32_t Length = 0;
};

enum class TFrameStep {
  Record,    // a record was found
  NeedMore,  // the bytes held end before the next record can be known: read up to Needed()
  End,       // the file ends after a whole record or block (or is empty)
  Fault,     // the descriptor at FaultOffset() cannot be right
};

class TDescriptorWalker {
 public:
  // `format`: Rdw (records after RDWs) or Bdw (blocks after BDWs, each filled with records after
  // RDWs), or the letter of "format=". `offset`: the file offset of the first descriptor, a BDW
  // for Bdw. `fileSize`: the size
  // of the file where known (a regular file), or -1: a block that would run past it is refused at
  // its BDW at once; without it, a block up to MaxDescribedLength bytes is held whole before its
  // first record is given, and a longer one is given a record at a time.
  TDescriptorWalker(TRecordFormat format, std::int64_t offset, std::int64_t fileSize);
  TDescriptorWalker(char format, std::int64_t offset, std::int64_t fileSize)
      : TDescriptorWalker(RecordFormatOf(format), offset, fileSize) {}

  // The next record from `bytes`, which hold the file's bytes from offset `base` on (`size` of
  // them, starting at or before Position()); `atEnd` when the file ends right after them. On
  // Record, `frame` is set and its data lies wholly in `bytes`.
  TFrameStep Next(const std::uint8_t* bytes, std::int64_t base, std::size_t size, bool atEnd,
                  TFrame& frame) {
    // The common step, inline: a sound RDW whose record lies wholly in the bytes held (and in its
    // block). Anything else, the same RDW included, goes the careful way.
    const std::int64_t held = base + static_cast<std::int64_t>(size);
    if (held - Position_ >= DescriptorBytes && (!Blocked || BlockEnd - Position_ >= DescriptorBytes)) {
      const std::uint8_t* word = bytes + (Position_ - base);
      const std::int64_t length = word[0] << 8 | word[1];
      const std::int64_t end = Position_ + length;
      if ((word[2] | word[3]) == 0 && length >= DescriptorBytes && length <= MaxDescribedLength &&
          end <= held && (!Blocked || end <= BlockEnd)) {
        frame.Offset = Position_;
        frame.Length = static_cast<std::int32_t>(length - DescriptorBytes);
        Position_ = end;
        return TFrameStep::Record;
      }
    }
    return NextCarefully(bytes, base, size, atEnd, frame);
  }

  // The file offset of the first byte not yet taken: bytes before it are no longer needed.
  std::int64_t Position() const { return Position_; }
  // After NeedMore: the file offset up to which bytes must be held to go on.
  std::int64_t Needed() const { return Needed_; }
  // After Fault: the 0-based file offset of the descriptor at fault (or of the first of the 1
  // to 3 bytes too few for one).
  std::int64_t FaultOffset() const { return Fault_; }
  // Whether Position() is between blocks (always, for records without blocks): a walker started
  // there walks on as this one does.
  bool BetweenBlocks() const { return !Blocked || Position_ == BlockEnd; }

 private:
  TFrameStep NextCarefully(const std::uint8_t* bytes, std::int64_t base, std::size_t size, bool atEnd,
                           TFrame& frame);
  TFrameStep Stop(TFrameStep step, std::int64_t at);

  bool Blocked;
  std::int64_t FileSize;
  std::int64_t Position_;
  std::int64_t BlockStart = 0;  // the offset of the BDW of the block being walked
  std::int64_t BlockEnd = -1;  // the end of the block being walked; -1 before a BDW is read
  std::int64_t Needed_ = 0;
  std::int64_t Fault_ = -1;
};

// The record boundaries of a file that can be read at any offset (a regular file), without
// converting anything: walks its descriptors from `offset` (a descriptor's, a BDW's for 'b'),
// reading a chunk at a time, and calls onRecord(const TFrame&), or onRecord(const TFrame&, const
// TDescriptorWalker&) to see where the walk stands, for each record in file order until it
// returns false. Returns how the walk ended: Record when onRecord stopped it, End at the end of
// the file, Fault with `faultOffset` set, NeedMore when a read failed.
template <typename TOnRecord>
TFrameStep WalkDescriptors(const TInputFile& input, char format, std::int64_t offset, TOnRecord onRecord,
                           std::int64_t& faultOffset, std::size_t chunkBytes = std::size_t{1} << 20) {
  TDescriptorWalker walker(format, offset, input.Seekable() ? input.Size() : -1);
  std::vector<std::uint8_t> held;
  std::int64_t base = offset;
  bool atEnd = false;
  for (;;) {
    TFrame frame;
    const TFrameStep step = walker.Next(held.data(), base, held.size(), atEnd, frame);
    if (step == TFrameStep::Record) {
      bool more;
      if constexpr (std::is_invocable_v<TOnRecord&, const TFrame&, const TDescriptorWalker&>)
        more = onRecord(frame, static_cast<const TDescriptorWalker&>(walker));
      else
        more = onRecord(frame);
      if (!more) return step;
      continue;
    }
    if (step == TFrameStep::Fault) faultOffset = walker.FaultOffset();
    if (step != TFrameStep::NeedMore) return step;
    held.erase(held.begin(), held.begin() + (walker.Position() - base));
    base = walker.Position();
    const std::size_t want = std::max<std::size_t>(chunkBytes, static_cast<std::size_t>(walker.Needed() - base));
    const std::size_t kept = held.size();
    held.resize(kept + want);
    bool failed = false;
    const std::size_t got = input.ReadAt(base + static_cast<std::int64_t>(kept), held.data() + kept, want, failed);
    held.resize(kept + got);
    if (failed) return TFrameStep::NeedMore;
    atEnd = got < want;
  }
}

}  // namespace qorv
