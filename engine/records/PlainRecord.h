// One record through the plain converters, as far as it goes: the conversion of the
// record-by-record reference loop, and of the records that the block loops cannot batch.
#pragma once

#include <cstdint>

#include "Engine.h"
#include "records/RangePlan.h"

namespace qorv {

// Converts the `length` bytes of `record` by the `count` plans (in order of their first byte)
// into `out` and returns the bytes written. Bytes outside the ranges are copied, up to the
// record's end. A record that ends inside a range (a variable-length record shorter than the
// layout): a text or kanji range converts the bytes it has (an odd last byte of a kanji range
// becomes a space); a number range is left out with its message; a range that starts at or after
// the end is left out silently. `out` holds room for the record with every range at its widest.
int ConvertPlainRecord(const TRangePlan* plans, int count, const std::uint8_t* record, int length,
                       std::uint8_t* out, TRunHost& host);

}  // namespace qorv
