// SPDX-License-Identifier: Apache-2.0
// The three EBCDIC code tables, as grids and as direct 256-entry lookup tables.
#pragma once

#include <array>
#include <cstdint>

#include "instructions/CaseOption.h"

namespace qorv {

// A code table as its grid: rows 4x to Fx, columns x0 to xF; None marks an EBCDIC byte the table
// does not hold (rows 0x to 3x hold none).
inline constexpr int None = -1;
inline constexpr int GridFirstRow = 0x4;
using TCodeGrid = std::array<int, 12 * 16>;

// One output byte per EBCDIC byte; the bytes a table does not hold give the fallback space.
using TDirectTable = std::array<std::uint8_t, 256>;
inline constexpr std::uint8_t FallbackByte = 0x20;

extern const TCodeGrid EbcGrid;
extern const TCodeGrid EbckGrid;
extern const TCodeGrid EbcaGrid;

extern const TDirectTable EbcTable;
extern const TDirectTable EbckTable;
extern const TDirectTable EbcaTable;

// The table of "ebc", "ebck" or "ebca" (index 0, 1, 2) with a case option ('0', '1', '2') already
// applied to every cell, so a range costs one indexed load per byte whatever its options.
const TDirectTable& FoldedTable(int tableIndex, char caseOption);

// The grid cell of an EBCDIC byte, or None.
constexpr int GridCell(const TCodeGrid& grid, int ebcdic) {
  const int row = (ebcdic >> 4) - GridFirstRow;
  return row < 0 ? None : grid[row * 16 + (ebcdic & 0x0F)];
}

constexpr int CountPairs(const TCodeGrid& grid) {
  int count = 0;
  for (int cell : grid) count += cell != None;
  return count;
}

// Each EBCDIC byte has one cell, so a byte can never occur twice and the direct table gives
// exactly what a first-match search over the table's pairs gives.
consteval TDirectTable BuildDirectTable(const TCodeGrid& grid) {
  TDirectTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    const int cell = GridCell(grid, byte);
    table[byte] = static_cast<std::uint8_t>(cell == None ? FallbackByte : cell);
  }
  return table;
}

consteval TDirectTable BuildFoldedTable(const TCodeGrid& grid, char caseOption) {
  TDirectTable table = BuildDirectTable(grid);
  for (auto& cell : table) cell = ApplyCaseOption(cell, caseOption);
  return table;
}

}  // namespace qorv
