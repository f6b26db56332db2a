// SPDX-License-Identifier: Apache-2.0
// The vector loops of the character ranges against the plain loops, on every length around the
// vector width and on every byte and pair value; nothing outside a range may be written.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernels/ByteKernels.h"
#include "fields/CodeTables.h"
#include "fields/KanjiPair.h"

namespace qorv {
namespace {

using TBytes = std::vector<std::uint8_t>;

// The fast loops are compared with their plain versions, with the table itself or with the pair
// arithmetic. Where lengths vary, both outputs start as 0xEE and are compared whole, so a write
// before, after or between the ranges fails too. The fixed seed here gives the same bytes on each
// run, so a failure repeats.
TBytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  TBytes bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(ByteKernels, TranslateMatchesThePlainLoopForEveryLengthAndTable) {
  RecordProperty("VectorKernels", VectorKernelsInUse() ? "yes" : "no");
  const TBytes in = RandomBytes(300, 1);
  for (int tableIndex = 0; tableIndex < 3; ++tableIndex) {
    for (char option : {'0', '1', '2'}) {
      const TDirectTable& table = FoldedTable(tableIndex, option);
      for (std::size_t count = 0; count <= 200; ++count) {
        for (std::size_t offset : {0u, 1u, 63u}) {
          // The range has 70 bytes of 0xEE on either side, more than a 64-byte vector, so a whole
          // vector written too far still shows. The furthest read ends at 63 + 200 = 263 of the
          // 300 input bytes.
          TBytes fast(count + 140, 0xEE), plain(count + 140, 0xEE);
          TranslateBytes(in.data() + offset, count, fast.data() + 70, table);
          TranslateBytesPlain(in.data() + offset, count, plain.data() + 70, table);
          ASSERT_EQ(fast, plain) << "table " << tableIndex << option << " count " << count;
        }
      }
    }
  }
}

// Input byte b stands at index b, so the output must equal the table, without relying on the plain
// loop.
TEST(ByteKernels, TranslateCoversEveryByte) {
  TBytes in(256);
  for (int b = 0; b < 256; ++b) in[b] = static_cast<std::uint8_t>(b);
  TBytes out(256);
  TranslateBytes(in.data(), 256, out.data(), EbckTable);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(out[b], EbckTable[b]) << b;
}

TEST(ByteKernels, TranslateRecordsLeavesTheGapsBetweenRecords) {
  const TBytes in = RandomBytes(40 * 99, 2);
  for (std::size_t length : {1u, 7u, 63u, 64u, 65u, 80u, 99u}) {
    // At length 80, 49 whole records go out 82 bytes apart, and the two bytes behind each must
    // stay 0xEE.
    const std::size_t records = in.size() / length, stride = length + 2;
    TBytes fast(records * stride, 0xEE), plain(records * stride, 0xEE);
    TranslateRecords(in.data(), length, records, fast.data(), stride, EbcTable);
    for (std::size_t r = 0; r < records; ++r)
      TranslateBytesPlain(in.data() + r * length, length, plain.data() + r * stride, EbcTable);
    ASSERT_EQ(fast, plain) << "length " << length;
  }
}

TEST(ByteKernels, KanjiPairsMatchThePairArithmeticForEveryPair) {
  TBytes in;
  for (int j1 = 0; j1 < 256; ++j1)
    for (int j2 = 0; j2 < 256; ++j2) {
      in.push_back(static_cast<std::uint8_t>(j1));
      in.push_back(static_cast<std::uint8_t>(j2));
    }
  for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
    TBytes out(in.size());
    JisToSjisBytes(in.data(), in.size(), out.data(), mask);
    for (std::size_t i = 0; i < in.size(); i += 2) {
      // The mask comes before the arithmetic: under 0x7F the pair B0 A1 must give what 30 21
      // gives.
      const TKanjiPair pair = JisToSjis(in[i] & mask, in[i + 1] & mask);
      ASSERT_EQ(out[i], pair.First) << i;
      ASSERT_EQ(out[i + 1], pair.Second) << i;
    }
  }
}

TEST(ByteKernels, KanjiMatchesThePlainLoopForEveryLength) {
  const TBytes in = RandomBytes(300, 3);
  // Counts go up by two because the input is taken in pairs.
  for (std::size_t count = 0; count <= 200; count += 2) {
    TBytes fast(count + 140, 0xEE), plain(count + 140, 0xEE);
    JisToSjisBytes(in.data() + 1, count, fast.data() + 70, 0x7F);
    JisToSjisBytesPlain(in.data() + 1, count, plain.data() + 70, 0x7F);
    ASSERT_EQ(fast, plain) << "count " << count;
  }
}

}  // namespace
}  // namespace qorv
