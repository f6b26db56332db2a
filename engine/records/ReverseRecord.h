// SPDX-License-Identifier: Apache-2.0
// One PC record back into its host record, field by field, with a warning for each fault.
#pragma once

#include <cstdint>

#include "Engine.h"
#include "records/ReversePlan.h"

namespace qorv {

// Where a PC record came from, for the places of its messages.
struct TPcRecordPlace {
  std::int64_t Number = 0;  // 1-based; the line number where records are lines
  std::int64_t Offset = 0;  // of its first byte in the PC file
};

// Builds the host record (layout.HostLength bytes at `out`) from the PC record at `pc`, which
// holds layout.PcWidth bytes: its `given` bytes, then spaces. Copied columns that the spaces reach
// get the EBCDIC space.
void BuildHostRecord(const TReverseLayout& layout, const std::uint8_t* pc, std::int32_t given,
                     std::uint8_t* out, const TPcRecordPlace& place, TRunHost& host);

}  // namespace qorv
