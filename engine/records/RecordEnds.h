// SPDX-License-Identifier: Apache-2.0
// Where the records of varying length end in the output, kept for the blocks of output not yet
// known to be written, so that a write that fails (a full disk) leaves the output cut at the end
// of the last record written whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorv {

class TRecordEnds {
 public:
  // Room for the records of a block of some length at first; more grows once, not per record.
  explicit TRecordEnds(std::size_t blockBytes) {
    for (std::vector<std::int64_t>& ends : Ends) ends.reserve(blockBytes / 8 + 16);
  }

  // A record put out ends at `offset` of the output.
  void Add(std::int64_t offset) { Ends[Current].push_back(offset); }

  // A block was handed over, and the output is known written up to `writtenUpTo`: the ends kept
  // before the block just handed over are done with (the last of them up to there noted).
  void NextBlock(std::int64_t writtenUpTo) {
    std::vector<std::int64_t>& older = Ends[Current ^ 1];
    std::size_t kept = 0;
    for (const std::int64_t end : older) {
      if (end <= writtenUpTo)
        Written = std::max(Written, end);
      else
        older[kept++] = end;
    }
    older.resize(kept);
    Current ^= 1;
  }

  // The end of the last record whole in the output when the writes went through up to `failedAt`.
  std::int64_t WholeBefore(std::int64_t failedAt) const {
    std::int64_t whole = Written;
    for (const std::vector<std::int64_t>& ends : Ends)
      for (const std::int64_t end : ends)
        if (end <= failedAt) whole = std::max(whole, end);
    return whole;
  }

 private:
  std::vector<std::int64_t> Ends[2];
  int Current = 0;
  std::int64_t Written = 0;
};

}  // namespace qorv
