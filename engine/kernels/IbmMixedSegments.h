// SPDX-License-Identifier: Apache-2.0
// The loop of mixed fields over a batch that the vector levels share: each level gives its window
// (compares for the shift codes, the single bytes translated in registers, the plan), this loop
// walks the records and stores their pairs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fields/IbmMixedWindow.h"
#include "kernels/Segment.h"

namespace qorv {

// Runs a mixed segment over a batch. `window(in, out, count, room, doubleBefore, more)` reads
// `count` bytes (1 to 64) from `in`, writes their single bytes and shift-code spaces to `out` (and
// may write anything in the `room` bytes from it, of which 64 at most are asked) and returns their
// plan; the pairs are stored here. A field of one window has its pairs stored one record behind,
// after the next record's window: the branch that ends a record's pairs then waits on a plan long
// known, not on the compares just issued, and the next record's work is not undone when it goes
// wrong.
template <typename TWindow>
[[gnu::always_inline]] inline void RunMixedSegment(const TSegment& segment, const TRecordBatch& batch,
                                                   TWindow window) {
  const int length = segment.InLength;
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  const std::size_t count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
  if (length <= 64) {
    std::uint64_t leads = 0;
    bool lone = false;
    for (std::size_t r = 0; r < count; ++r, in += inStride, out += outStride) {
      const TMixedWindow planned = window(in, out, length, segment.OutRoom, false, false);
      if (r > 0)
        batch.Careful[r - 1] |= !StoreMixedPairs(in - inStride, out - outStride, leads) | lone;
      leads = planned.Leads;
      lone = planned.Lone != 0;
    }
    if (count > 0)
      batch.Careful[count - 1] |= !StoreMixedPairs(in - inStride, out - outStride, leads) | lone;
    return;
  }
  for (std::size_t r = 0; r < count; ++r, in += inStride, out += outStride) {
    bool clean = true;
    bool doubleBytes = false;
    for (int at = 0;;) {
      const int left = length - at;
      const TMixedWindow planned =
          window(in + at, out + at, left < 64 ? left : 64, segment.OutRoom - at, doubleBytes, left > 64);
      clean &= planned.Lone == 0;
      clean &= StoreMixedPairs(in + at, out + at, planned.Leads);
      if (left <= 64) break;
      doubleBytes = planned.DoubleAfter;
      at += planned.Taken;
    }
    batch.Careful[r] |= !clean;
  }
}

}  // namespace qorv
