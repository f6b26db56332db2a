// SPDX-License-Identifier: Apache-2.0
// Zoned decimal ("zon"): EBCDIC digits one per byte, the sign in the zone of the last byte, into a
// sign character, display digits and an optional decimal point.
#pragma once

#include <cstdint>

#include "Engine.h"
#include "fields/NumberText.h"

namespace qorv {

// Converts the `length` bytes of `record` from `inputPos` on into `output` from `outputPos` on and
// returns the new output position. Bad digits and a bad sign zone are shown through the host, once
// each, in byte order (the sign before the last digit), and replaced: a bad digit by 0, a bad sign
// by positive.
int ConvertZonedRange(const std::uint8_t* record, int length, int inputPos, std::uint8_t* output,
                      int outputPos, int decimals, TRunHost& host);

}  // namespace qorv
