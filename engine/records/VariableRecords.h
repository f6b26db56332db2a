// What the loops over variable-length records share: the input area that grows to hold a whole
// record (or block), the RDW put before an output record, and the room an output record needs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Engine.h"
#include "files/FileIO.h"
#include "instructions/OutputRecord.h"
#include "records/BufferArea.h"
#include "records/LineEnd.h"
#include "records/RangePlan.h"
#include "records/RecordFraming.h"

namespace qorv {

// A plan for each conversion line, in the order of the lines; returns the end column of the last
// range (0 for none): the bytes of a record that the ranges cover.
inline std::int32_t PlanRanges(const TConvInstructions& instructions, std::vector<TRangePlan>& plans) {
  plans.resize(static_cast<std::size_t>(instructions.EntryCount));
  std::int32_t layout = 0;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    plans[i] = PlanRange(instructions.Entries[i], instructions.CaseOption);
    layout = std::max(layout, instructions.Entries[i].EndColumn);
  }
  return layout;
}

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

// Input bytes held from some file offset on: read a chunk at a time, the bytes already taken
// dropped from the front, the area doubled only when a record or block needs more than it holds.
class TGrowingBuffer {
 public:
  // The area it starts with: a chunk and the longest described record.
  static constexpr std::size_t FirstCapacity(std::size_t chunkBytes) { return chunkBytes + MaxDescribedLength; }

  explicit TGrowingBuffer(std::size_t chunkBytes) : Area(FirstCapacity(chunkBytes)) {}
  // Starting in `area` (FirstCapacity bytes, the caller's).
  TGrowingBuffer(std::size_t chunkBytes, std::uint8_t* area) : Area(area, FirstCapacity(chunkBytes)) {}

  const std::uint8_t* Data() const { return Area.Data(); }
  std::size_t Held() const { return Used; }

  // Drops the first `bytes` held; returns them.
  std::size_t Drop(std::size_t bytes) {
    std::memmove(Area.Data(), Area.Data() + bytes, Used - bytes);
    Used -= bytes;
    return bytes;
  }

  // Reads up to `chunkBytes` more, growing the area first when it is full.
  void Fill(TInputFile& input, std::size_t chunkBytes) {
    if (Used == Area.Capacity()) Area.Grow(2 * Area.Capacity(), Used);
    Used += input.Read(Area.Data() + Used, std::min(chunkBytes, Area.Capacity() - Used));
  }

 private:
  TAreaBuffer Area;
  std::size_t Used = 0;
};

}  // namespace qorv
