// SPDX-License-Identifier: Apache-2.0
// IBM host kanji fields: "ibmk" (pairs, no shift codes) and the mixed fields of "ibm930" and
// "ibm939" (single bytes, and double-byte runs between SO and SI). Every field keeps its width.
#pragma once

#include <cstdint>

#include "Engine.h"
#include "fields/CodeTables.h"
#include "fields/IbmHostTables.h"

namespace qorv {

// Converts `length` bytes of pairs (an odd last byte, refused by the checks, is copied) through
// `table`; a pair without a code writes `substitute`. Shows each such pair's message on `host` as
// met, if there is a host; returns false if some pair had one.
bool ConvertIbmKanjiField(const std::uint8_t* in, int length, std::uint8_t* out,
                          const TIbmKanjiTable& table, std::uint16_t substitute, TRunHost* host);

// Converts a mixed field of `length` bytes into Shift_JIS, starting in single-byte mode: single
// bytes through `singleBytes`, SO and SI as one space each, pairs through the Shift_JIS table.
// Messages and result as above.
bool ConvertIbmMixedField(const std::uint8_t* in, int length, std::uint8_t* out,
                          const TDirectTable& singleBytes, TRunHost* host);

// The same bytes and result without messages, for the block loop: a stretch between shift codes
// at a time, found eight bytes at a time, so that a branch is mispredicted once a stretch, not
// once a byte.
bool ConvertIbmMixedFieldFast(const std::uint8_t* in, int length, std::uint8_t* out,
                              const TDirectTable& singleBytes);

}  // namespace qorv
