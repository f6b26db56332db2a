// SPDX-License-Identifier: Apache-2.0
// How the variable-length loops put out a kept record, whichever loop and thread it is on: the
// RDW where there is no line end, the record converted (its layout by a layout batch, or by the
// plain converters when it ends inside a range), the bytes beyond its layout, the line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine.h"
#include "records/HeldCalls.h"
#include "records/LayoutBatch.h"
#include "records/RangePlan.h"

namespace qorv {

class TVariableOutput {
 public:
  explicit TVariableOutput(const TConvInstructions& instructions);

  // The end of the last range (0 for none): a run with ranges converts its records in batches.
  std::int32_t Layout() const { return LayoutEnd; }
  // The longest output record, its line end left out (see LongestOutputRecord).
  std::size_t LongestRecord() const { return Longest; }
  int LineEndLength() const { return LineEndBytesCount; }

  // Puts out the record of `length` bytes at `data` into `out` (room for LongestRecord() and two
  // more): through `batch` at `slot`, or alone where `slot` is TLayoutBatch::Alone; its messages
  // go to `held`, for the record given to its At. Returns the bytes written.
  int Put(const std::uint8_t* data, std::int32_t length, std::int32_t slot, TLayoutBatch* batch,
          THeldCalls& held, std::uint8_t* out) const;

 private:
  const TConvInstructions& Instructions;
  std::vector<TRangePlan> Plans;  // one per conversion line, sized by the instruction file
  std::int32_t LayoutEnd = 0;
  std::size_t Longest = 0;
  std::uint8_t LineEnd[2] = {};
  int LineEndBytesCount = 0;
  int Head = 0;  // the output RDW's bytes, where there is no line end
};

}  // namespace qorv
