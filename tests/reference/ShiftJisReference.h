// SPDX-License-Identifier: Apache-2.0
// An independent statement of the JIS X 0208 to Shift_JIS mapping, for cross-checks: rows are
// taken two at a time, lead bytes 81-9F then E0-EF; the odd row of each two fills trail bytes
// 40-7E and 80-9E, the even row 9F-FC.
#pragma once

#include <cstdint>
#include <utility>

namespace qorv::reference {

inline std::pair<std::uint8_t, std::uint8_t> ShiftJisOf(int row, int cell) {
  // row and cell 0x21..0x7E; kuten from 1.
  const int ku = row - 0x20, ten = cell - 0x20;
  const int lead = (ku + 1) / 2 + (ku <= 62 ? 0x80 : 0xC0);
  int trail;
  if (ku % 2 == 1) {
    trail = ten + 0x3F;
    if (trail >= 0x7F) ++trail;  // 0x7F is never a trail byte
  } else {
    trail = ten + 0x9E;
  }
  return {static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)};
}

}  // namespace qorv::reference
