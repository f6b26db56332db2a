// SPDX-License-Identifier: Apache-2.0
// The input area of the loops over variable-length records, which grows to hold a whole record
// (or block).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Limits.h"
#include "files/FileIO.h"
#include "records/BufferArea.h"

namespace qorv {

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
