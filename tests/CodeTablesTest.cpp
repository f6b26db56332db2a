// SPDX-License-Identifier: Apache-2.0
// The three code tables against facts stated apart from their grids, and the direct tables
// against a first-match search over the pairs.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "records/CharRange.h"
#include "fields/CodeTables.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using TPairs = std::vector<std::pair<int, int>>;

// The pairs of a grid in stored order: row by row, left to right.
TPairs PairsOf(const TCodeGrid& grid) {
  // A cell's byte follows from its position: with a first row of 4, index 65 is row 4, column 1,
  // so byte 0x81. Empty cells give no pair, but a cell that stores a space does.
  TPairs pairs;
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 16; ++column)
      if (grid[row * 16 + column] != None)
        pairs.emplace_back((row + GridFirstRow) * 16 + column, grid[row * 16 + column]);
  return pairs;
}

// Plain linear search used as the reference for the direct tables: the first pair holding the byte
// wins, and a byte without a pair gives a space, 0x20.
int FirstMatch(const TPairs& pairs, int byte) {
  for (const auto& [ebcdic, output] : pairs)
    if (ebcdic == byte) return output;
  return 0x20;
}

// Grid and Table refer to the shared tables without copying them. PairCount is the number of
// filled cells: for ebck, the 186 bytes 0x40 to 0xF9 less 22 missing ones make 164.
struct TTableCase {
  const char* Name;
  const TCodeGrid& Grid;
  const TDirectTable& Table;
  int PairCount;
};

// The position in this array doubles as the table number given to FoldedTable, so the order must
// stay ebc, ebck, ebca.
const TTableCase TableCases[] = {
    {"ebc", EbcGrid, EbcTable, 95},
    {"ebck", EbckGrid, EbckTable, 164},
    {"ebca", EbcaGrid, EbcaTable, 95},
};

TEST(CodeTables, DirectTableGivesTheFirstMatchOfThePairSearchForEveryByte) {
  for (const TTableCase& c : TableCases) {
    SCOPED_TRACE(c.Name);
    const TPairs pairs = PairsOf(c.Grid);
    EXPECT_EQ(pairs.size(), static_cast<std::size_t>(c.PairCount));
    for (int byte = 0; byte < 256; ++byte)
      EXPECT_EQ(LookupSingleByte(c.Table, static_cast<std::uint8_t>(byte)), FirstMatch(pairs, byte))
          << "byte " << byte;
  }
}

// A multiset keeps repeated outputs, so count() can tell a byte produced by two cells from one
// produced once.
std::multiset<int> OutputsOf(const TCodeGrid& grid) {
  std::multiset<int> outputs;
  for (const auto& pair : PairsOf(grid)) outputs.insert(pair.second);
  return outputs;
}

// Sources come out in ascending order because PairsOf walks the grid in byte order; the expected
// lists rely on that.
std::vector<int> SourcesOf(const TCodeGrid& grid, int output) {
  std::vector<int> sources;
  for (const auto& [ebcdic, out] : PairsOf(grid))
    if (out == output) sources.push_back(ebcdic);
  return sources;
}

TEST(CodeTables, EbcOutputsAreThePrintableBytesButRightBracketWithSpaceTwice) {
  const auto outputs = OutputsOf(EbcGrid);
  // 93 bytes once plus the space twice make 95, the full pair count of this grid, so no output can
  // lie outside the printable range.
  for (int byte = 0x20; byte <= 0x7E; ++byte)
    EXPECT_EQ(outputs.count(byte), byte == 0x5D ? 0u : byte == 0x20 ? 2u : 1u) << byte;
  EXPECT_EQ(SourcesOf(EbcGrid, 0x20), (std::vector<int>{0x40, 0x6A}));
}

TEST(CodeTables, EbcaOutputsAreEveryPrintableByteOnce) {
  const auto outputs = OutputsOf(EbcaGrid);
  // With 95 outputs in total and 95 printable bytes found once each, there is no room for any
  // other output.
  EXPECT_EQ(outputs.size(), 95u);
  for (int byte = 0x20; byte <= 0x7E; ++byte) EXPECT_EQ(outputs.count(byte), 1u) << byte;
}

TEST(CodeTables, EbcaDiffersFromEbcInFiveCellsOnly) {
  const std::vector<std::pair<int, int>> differences = {
      {0x4F, 0x21}, {0x5A, 0x5D}, {0x5B, 0x24}, {0x6A, 0x7C}, {0xE0, 0x5C}};
  for (int byte = 0; byte < 256; ++byte) {
    int expected = EbcTable[byte];
    for (const auto& [ebcdic, output] : differences)
      if (ebcdic == byte) expected = output;
    EXPECT_EQ(EbcaTable[byte], expected) << byte;
    // The tables alone can't show this: an empty cell and a stored space both read as 0x20, as at
    // 0x6A in ebc. The grids must have the same cells filled.
    EXPECT_EQ(GridCell(EbcaGrid, byte) == None, GridCell(EbcGrid, byte) == None) << byte;
  }
}

TEST(CodeTables, EbckHoldsTheStatedBytesAndOutputs) {
  const std::set<int> missing = {0x57, 0x59, 0x9C, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xDA,
                                 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE1, 0xEA, 0xEB, 0xEC, 0xED,
                                 0xEE, 0xEF};
  for (int byte = 0; byte < 256; ++byte) {
    const bool held = byte >= 0x40 && byte <= 0xF9 && !missing.contains(byte);
    EXPECT_EQ(GridCell(EbckGrid, byte) != None, held) << byte;
  }
  const auto outputs = OutputsOf(EbckGrid);
  for (int byte = 0; byte < 256; ++byte) {
    // Printable ASCII and half-width katakana make 95 + 63 = 158 distinct outputs. The repeats
    // checked below add 3 for the space and 1 each for 0x5B, 0x5E and 0x7E, which gives the 164
    // pairs.
    const bool wanted = (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
    EXPECT_EQ(outputs.count(byte) > 0, wanted) << byte;
  }
  EXPECT_EQ(SourcesOf(EbckGrid, 0x20), (std::vector<int>{0x40, 0x6A, 0xB1, 0xB2}));
  EXPECT_EQ(SourcesOf(EbckGrid, 0x5B), (std::vector<int>{0x4A, 0x70}));
  EXPECT_EQ(SourcesOf(EbckGrid, 0x5E), (std::vector<int>{0x5F, 0xB0}));
  EXPECT_EQ(SourcesOf(EbckGrid, 0x7E), (std::vector<int>{0xA0, 0xA1}));
}

TEST(CodeTables, EbckKeepsEbcButForTheLowerCaseLetters) {
  for (const auto& [ebcdic, output] : PairsOf(EbcGrid)) {
    const bool lowerCase = (ebcdic >= 0x81 && ebcdic <= 0x89) || (ebcdic >= 0x91 && ebcdic <= 0x99) ||
                           (ebcdic >= 0xA2 && ebcdic <= 0xA9);
    if (lowerCase) {
      EXPECT_GE(EbckTable[ebcdic], 0xA1) << ebcdic;  // katakana
    } else {
      EXPECT_EQ(EbckTable[ebcdic], output) << ebcdic;
    }
  }
  // Katakana takes the usual lower-case cells, so the letters sit in other, broken runs; these are
  // sample points from them.
  const std::pair<int, int> letters[] = {{0x62, 'a'}, {0x69, 'h'}, {0x71, 'i'}, {0x78, 'p'},
                                         {0x8B, 'q'}, {0x9B, 'r'}, {0xAB, 's'}, {0xB3, 't'},
                                         {0xB9, 'z'}};
  for (const auto& [ebcdic, letter] : letters) EXPECT_EQ(EbckTable[ebcdic], letter) << ebcdic;
}

struct TByteCase {
  int Byte;
  int Ebc;
  int Ebck;
  int Ebca;
};

TEST(CodeTables, EdgeBytes) {
  // 0x00 and 0x3F lie below the grid and 0xFA just past its last filled cell. 0x6A is a stored
  // space in two tables and a bar in ebca; 0x41 is filled only in ebck.
  const TByteCase cases[] = {
      {0xC1, 0x41, 0x41, 0x41}, {0xF5, 0x35, 0x35, 0x35}, {0x81, 0x61, 0xB1, 0x61},
      {0x6A, 0x20, 0x20, 0x7C}, {0x5B, 0x5C, 0x5C, 0x24}, {0x00, 0x20, 0x20, 0x20},
      {0x3F, 0x20, 0x20, 0x20}, {0xFA, 0x20, 0x20, 0x20}, {0xFF, 0x20, 0x20, 0x20},
      {0x41, 0x20, 0xA1, 0x20}, {0x57, 0x20, 0x20, 0x20}, {0x59, 0x20, 0x20, 0x20},
      {0x9C, 0x20, 0x20, 0x20},
  };
  for (const TByteCase& c : cases) {
    SCOPED_TRACE(c.Byte);
    EXPECT_EQ(EbcTable[c.Byte], c.Ebc);
    EXPECT_EQ(EbckTable[c.Byte], c.Ebck);
    EXPECT_EQ(EbcaTable[c.Byte], c.Ebca);
  }
}

// The case rule, restated: only translated letters change, never katakana or other bytes.
int ReferenceCase(int byte, char option) {
  if (option == '1' && byte >= 'a' && byte <= 'z') return byte - 32;
  if (option == '2' && byte >= 'A' && byte <= 'Z') return byte + 32;
  return byte;
}

TEST(CodeTables, FoldedTablesApplyTheCaseRuleAfterTheTranslation) {
  for (int table = 0; table < 3; ++table) {
    for (char option : {'0', '1', '2'}) {
      SCOPED_TRACE(std::string(TableCases[table].Name) + " option " + option);
      for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(FoldedTable(table, option)[byte], ReferenceCase(TableCases[table].Table[byte], option))
            << byte;
    }
  }
  // Fixed values that don't go through ReferenceCase. The fold looks at the output, not the
  // source: in ebck 0x62 becomes 'a' and then 'A', while 0x81 becomes katakana 0xB1 and stays.
  EXPECT_EQ(FoldedTable(0, '1')[0x81], 0x41);
  EXPECT_EQ(FoldedTable(1, '1')[0x62], 0x41);
  EXPECT_EQ(FoldedTable(1, '1')[0x81], 0xB1);
  EXPECT_EQ(FoldedTable(2, '2')[0xC1], 0x61);
  EXPECT_EQ(FoldedTable(2, '2')[0xF1], 0x31);
}

}  // namespace
}  // namespace qorv
