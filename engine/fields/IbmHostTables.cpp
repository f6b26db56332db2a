// SPDX-License-Identifier: Apache-2.0
// The IBM host tables built from their grids: one pass over the grid cells and the user-defined
// rule, so the run's look-up is one indexed load per pair or byte.

#include "fields/IbmHostTables.h"

#include "fields/IbmHostGrids.h"

namespace qorv {
namespace {

// The EUC-JP code of a Shift_JIS code of JIS X 0208 (lead 81 to 9F or E0 to EF), else 0.
constexpr std::uint16_t JisX0208SjisToEuc(int code) {
  // The inverse of the JisToSjis arithmetic: one lead byte covers two rows, and the trail byte
  // tells which. For 889F, the lead gives row 2 * 18 = 30 and the trail gives cell 9F - 7E = 21,
  // so the result is B0A1.
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF))) return 0;
  int row = 2 * (lead < 0xA0 ? lead - 0x70 : lead - 0xB0);
  int cell = trail - 0x7E;
  // Trails below 9F belong to the odd row of the two. Trail 7F is skipped in Shift_JIS, so from 80
  // on one more is subtracted: 7E gives cell 5F and 80 gives cell 60.
  if (trail < 0x9F) {
    row -= 1;
    cell = trail - 0x1F - (trail >= 0x80);
  }
  return static_cast<std::uint16_t>(((row | 0x80) << 8) | (cell | 0x80));
}

static_assert(JisX0208SjisToEuc(0x889F) == 0xB0A1 && JisX0208SjisToEuc(0x8140) == 0xA1A1);
static_assert(JisX0208SjisToEuc(0xEAA4) == 0xF4A6 && JisX0208SjisToEuc(0xFA40) == 0);

consteval TIbmKanjiTable BuildKanjiTable(bool euc) {
  TIbmKanjiTable table{};
  // Each lead byte has 192 cells, for trails 40 to FF, so the quotient of i gives the lead and the
  // remainder the trail.
  for (int i = 0; i < IbmKanjiGridLeads * 12 * 16; ++i) {
    const int cell = IbmKanjiSjisGrid[i];
    if (cell == None) continue;
    const int lead = IbmKanjiGridFirstLead + i / (12 * 16);
    const int trail = 0x40 + i % (12 * 16);
    // For EUC, a cell outside JIS X 0208 yields 0 here and so counts as having no code unless a
    // later step fills it.
    table[lead * 256 + trail] = euc ? JisX0208SjisToEuc(cell) : static_cast<std::uint16_t>(cell);
  }
  for (int index = 0; index < IbmUserDefinedCount; ++index) {
    // Trails run from 41 to FE: index 189 is 69FE and index 190 is 6A41.
    const int host = (0x69 + index / 190) * 256 + 0x41 + index % 190;
    if (!euc) table[host] = UserDefinedSjis(index);
    // The bound matters: index 940 would give lead byte FF, past the EUC-JP range.
    if (euc && index < IbmUserDefinedEucCount) table[host] = UserDefinedEuc(index);
  }
  // These come last, so that an exception replaces whatever the grid or the user-defined rule
  // wrote for its pair.
  if (euc)
    for (const TIbmKanjiException& exception : IbmKanjiEucExceptions)
      table[exception.Host] = static_cast<std::uint16_t>(exception.Euc);
  return table;
}

consteval TIbmKanjiTable SwapKanjiTable(const TIbmKanjiTable& table) {
  TIbmKanjiTable swapped{};
  for (int lead = 0; lead < 256; ++lead)
    for (int trail = 0; trail < 256; ++trail) {
      const int code = table[lead * 256 + trail];
      // Code 889F is held as 9F88, which a little-endian store writes as bytes 88 9F. A missing
      // code stays 0 after the swap, so the same test for 0 works in both tables.
      swapped[trail * 256 + lead] = static_cast<std::uint16_t>((code & 0xFF) << 8 | code >> 8);
    }
  return swapped;
}

consteval int CountCodes(const TIbmKanjiTable& table) {
  int count = 0;
  for (std::uint16_t code : table) count += code != 0;
  return count;
}

consteval TDirectTable BuildSingleByteTable(const std::array<int, 256>& grid, char caseOption) {
  TDirectTable table{};
  // None is replaced before the case option is applied; cast directly, -1 would become the byte
  // FF.
  for (int byte = 0; byte < 256; ++byte)
    table[byte] = ApplyCaseOption(
        static_cast<std::uint8_t>(grid[byte] == None ? FallbackByte : grid[byte]), caseOption);
  return table;
}

constexpr int CountNonSpace(const std::array<int, 256>& grid) {
  int count = 0;
  for (int cell : grid) count += cell != None && cell != 0x20;
  return count;
}

static_assert(CountNonSpace(Ibm930SingleByteGrid) == 159);
static_assert(CountNonSpace(Ibm939SingleByteGrid) == 159);

constexpr TIbmKanjiTable SjisCells = BuildKanjiTable(false);
constexpr TIbmKanjiTable EucCells = BuildKanjiTable(true);
// These totals stop the build if a grid, rule or exception change adds or loses a code.
static_assert(CountCodes(SjisCells) == 9145);
static_assert(CountCodes(EucCells) == 7832);

// Rows "ibm930", "ibm939"; columns case option '0', '1', '2'.
constinit const TDirectTable SingleByteTables[2][3] = {
    {BuildSingleByteTable(Ibm930SingleByteGrid, '0'), BuildSingleByteTable(Ibm930SingleByteGrid, '1'),
     BuildSingleByteTable(Ibm930SingleByteGrid, '2')},
    {BuildSingleByteTable(Ibm939SingleByteGrid, '0'), BuildSingleByteTable(Ibm939SingleByteGrid, '1'),
     BuildSingleByteTable(Ibm939SingleByteGrid, '2')},
};

}  // namespace

constinit const TIbmKanjiTable IbmKanjiSjisTable = SjisCells;
constinit const TIbmKanjiTable IbmKanjiEucTable = EucCells;
constinit const TIbmKanjiTable IbmKanjiSjisSwapped = SwapKanjiTable(SjisCells);

const TDirectTable& IbmSingleByteTable(bool ibm939, char caseOption) {
  // Any case option other than '1' or '2' selects the first column.
  const int column = caseOption == '1' ? 1 : caseOption == '2' ? 2 : 0;
  return SingleByteTables[ibm939 ? 1 : 0][column];
}

}  // namespace qorv

// Back to the host: the single bytes and the pairs inverted, with the codes that only IBM930 holds.
#include "fields/ReverseTables.h"

namespace qorv {
namespace {

consteval TReversePairTable BuildHostPairs(const TIbmKanjiTable& forward, bool euc) {
  TReversePairTable table{};
  if (euc)
    InvertPairs(forward, IbmKanjiEucExtras, table);
  else
    InvertPairs(forward, IbmKanjiSjisExtras, table);
  return table;
}

}  // namespace

constinit const TReverseByteTable ReverseIbm930Table = InvertByteGrid(Ibm930SingleByteGrid, Ibm930OwnBytes);
constinit const TReverseByteTable ReverseIbm939Table = InvertByteGrid(Ibm939SingleByteGrid, Ibm939OwnBytes);
// Both inverses start from the same cells as the forward tables, so a grid change reaches both
// directions.
constinit const TReversePairTable IbmHostPairOfSjis = BuildHostPairs(SjisCells, false);
constinit const TReversePairTable IbmHostPairOfEuc = BuildHostPairs(EucCells, true);

}  // namespace qorv
