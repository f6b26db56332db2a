// SPDX-License-Identifier: Apache-2.0
// The longest output record that instructions can give, counted from the code names of their
// conversion lines: the checks refuse a layout whose records outgrow an RDW, and the loops size
// their buffers by it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "CodeNames.h"
#include "Engine.h"
#include "FieldWidths.h"

namespace qorv {

// The most data bytes of a variable-length record beyond the layout's `length=` bytes: its output
// record may be longer than a fixed-length one by this much.
inline int MaxVariableRecordTail(const TConvInstructions& instructions) {
  return std::max(0, MaxDescribedLength - DescriptorBytes - instructions.RecordLength);
}

// The longest output record of a run, its line end left out: the record's bytes with each range
// at its longest output and, for a variable-length input, the tail beyond the layout and, without
// a line end, the RDW before it.
inline std::int64_t LongestOutputRecord(const TConvInstructions& instructions) {
  std::int64_t longest = instructions.RecordLength;
  for (int i = 0; i < instructions.EntryCount; ++i) {
    const TConvEntry& entry = instructions.Entries[static_cast<std::size_t>(i)];
    const int length = entry.EndColumn - entry.StartColumn + 1;
    longest += OutputWidth(ParseSourceCode(entry.FromCode), ParseTargetCode(entry.ToCode), length,
                           entry.Decimals) -
               length;
  }
  if (instructions.RecordFormat != 'f')
    longest += MaxVariableRecordTail(instructions) + (instructions.LineEnd == '0' ? DescriptorBytes : 0);
  return longest;
}

}  // namespace qorv
