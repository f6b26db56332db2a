// SPDX-License-Identifier: Apache-2.0
// The reverse tables against the tables of the run into the PC: every PC byte or pair that a host
// byte or pair gives comes back to one that gives it, and the code pages' own bytes where several do.

#include <gtest/gtest.h>

#include "fields/CodeTables.h"
#include "fields/IbmHostTables.h"
#include "fields/KanjiPair.h"
#include "fields/ReverseFields.h"
#include "fields/ReverseTables.h"

namespace qorv {
namespace {

// The direct tables give the fallback space for bytes they do not hold; the grids tell them apart.
TEST(ReverseTables, EachTextByteComesBackToAByteThatGivesIt) {
  struct TTable {
    const TCodeGrid& Grid;
    const TReverseByteTable& Reverse;
  };
  for (const TTable& table : {TTable{EbcGrid, ReverseEbcTable}, TTable{EbckGrid, ReverseEbckTable},
                              TTable{EbcaGrid, ReverseEbcaTable}}) {
    for (int pc = 0; pc < 256; ++pc) {
      int givers = 0;
      for (int host = 0; host < 256; ++host) givers += GridCell(table.Grid, host) == pc;
      if (givers == 0)
        EXPECT_EQ(table.Reverse[pc], NoHostCode | 0x40) << pc;
      else
        EXPECT_EQ(GridCell(table.Grid, table.Reverse[pc]), pc) << pc;
    }
  }
}

TEST(ReverseTables, OwnBytesOfTheCodePages) {
  // clang-format off
  EXPECT_EQ(ReverseEbcTable[0x20], 0x40);   // not 6A
  EXPECT_EQ(ReverseEbckTable[0x20], 0x40);  // not 6A, B1, B2
  EXPECT_EQ(ReverseEbckTable[0x5B], 0x70);  // not 4A
  EXPECT_EQ(ReverseEbckTable[0x5E], 0xB0);  // not 5F
  EXPECT_EQ(ReverseEbckTable[0x7E], 0xA1);  // not A0
  EXPECT_EQ(ReverseEbckTable[0xB1], 0x81);
  EXPECT_EQ(ReverseEbcaTable[0x7C], 0x6A);
  EXPECT_EQ(ReverseIbm930Table[0x5C], 0x5B);  // not B2
  EXPECT_EQ(ReverseIbm939Table[0x5C], 0xB2);  // not E0
  EXPECT_EQ(ReverseIbm930Table[0x7E], 0xA1);
  EXPECT_EQ(ReverseIbm939Table[0x7E], 0xA0);
  EXPECT_EQ(ReverseEbcTable[0xB1], NoHostCode | 0x40);  // katakana: no plain EBCDIC byte
  // clang-format on
}

TEST(ReverseTables, EveryHostPairComesBack) {
  int sjis = 0, euc = 0;
  for (int host = 0; host < 65536; ++host) {
    if (const std::uint16_t code = IbmKanjiSjisTable[host]; code != 0) {
      ++sjis;
      ASSERT_EQ(IbmHostPairOfSjis[code], host) << std::hex << code;
    }
    if (const std::uint16_t code = IbmKanjiEucTable[host]; code != 0) {
      ++euc;
      ASSERT_EQ(IbmHostPairOfEuc[code], host) << std::hex << code;
    }
  }
  EXPECT_EQ(sjis, 9145);
  EXPECT_EQ(euc, 7832);
  EXPECT_EQ(IbmHostPairOfSjis[0x8754], 0x41F1);  // NEC's Roman numeral one, IBM's at 41F1
  EXPECT_EQ(IbmHostPairOfSjis[0x4142], 0);
}

TEST(ReverseTables, SjisToJisUndoesJisToSjisForEveryCode) {
  for (int j1 = 0x21; j1 <= 0x7E; ++j1)
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const TKanjiPair s = JisToSjis(static_cast<std::uint8_t>(j1), static_cast<std::uint8_t>(j2));
      ASSERT_EQ(SjisToJis(s.First, s.Second), j1 << 8 | j2);
    }
}

}  // namespace
}  // namespace qorv
