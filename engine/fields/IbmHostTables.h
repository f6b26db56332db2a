// SPDX-License-Identifier: Apache-2.0
// The code tables of the IBM host codes: the double-byte pairs of "ibmk", "ibm930" and "ibm939"
// into Shift_JIS or EUC-JP, and the single bytes of "ibm930" and "ibm939" into JIS X 0201, all
// built at compile time from the generated grids of fields/IbmHostGrids.h.
#pragma once

#include <array>
#include <cstdint>

#include "fields/CodeTables.h"

namespace qorv {

// The target code of each host pair, indexed by lead * 256 + trail; 0 where the pair has no
// two-byte code in the target.
using TIbmKanjiTable = std::array<std::uint16_t, 65536>;

extern const TIbmKanjiTable IbmKanjiSjisTable;
extern const TIbmKanjiTable IbmKanjiEucTable;

// The Shift_JIS codes for the mixed loops on a little-endian processor, which load a pair and
// store its code as 16-bit numbers: indexed by trail * 256 + lead, each code with its lead byte low.
extern const TIbmKanjiTable IbmKanjiSjisSwapped;

// What a pair without a code writes: the white square.
inline constexpr std::uint16_t SjisSubstitute = 0x81A0;
inline constexpr std::uint16_t EucSubstitute = 0xA2A2;

// The shift codes of a mixed field, and what each writes.
inline constexpr std::uint8_t ShiftOut = 0x0E;
inline constexpr std::uint8_t ShiftIn = 0x0F;
inline constexpr std::uint8_t ShiftSpace = 0x20;

// The user-defined characters 6941 to 72EA, 190 to a lead byte, in order: all 1,880 into the
// Shift_JIS user area F040 to F9FC (188 to a lead byte, trail 7F skipped), the first 940 into the
// EUC-JP user area F5A1 to FEFE (94 to a lead byte).
inline constexpr int IbmUserDefinedFirst = 0x6941;
inline constexpr int IbmUserDefinedCount = 1880;
inline constexpr int IbmUserDefinedEucCount = 940;

constexpr int IbmUserDefinedIndex(int lead, int trail) { return (lead - 0x69) * 190 + trail - 0x41; }

constexpr std::uint16_t UserDefinedSjis(int index) {
  const int trail = 0x40 + index % 188;
  return static_cast<std::uint16_t>(((0xF0 + index / 188) << 8) | (trail + (trail >= 0x7F)));
}

constexpr std::uint16_t UserDefinedEuc(int index) {
  return static_cast<std::uint16_t>(((0xF5 + index / 94) << 8) | (0xA1 + index % 94));
}

static_assert(UserDefinedSjis(0) == 0xF040 && UserDefinedSjis(IbmUserDefinedCount - 1) == 0xF9FC);
static_assert(UserDefinedEuc(0) == 0xF5A1 && UserDefinedEuc(IbmUserDefinedEucCount - 1) == 0xFEFE);

// The single-byte table of "ibm930" (false) or "ibm939" (true) with a case option ('0', '1',
// '2') applied to every cell.
const TDirectTable& IbmSingleByteTable(bool ibm939, char caseOption);

}  // namespace qorv
