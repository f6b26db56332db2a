// SPDX-License-Identifier: Apache-2.0
// Kanji pairs: the table of pairs, every JIS X 0208 code against a reference and against the
// system's iconv, and a kanji range inside a record.

#include <gtest/gtest.h>
#include <iconv.h>

#include <ostream>
#include <string>

#include "records/CharRange.h"
#include "fields/KanjiPair.h"
#include "TestSupport.h"
#include "reference/ShiftJisReference.h"

namespace qorv {
namespace {

using test::Hex;
using test::TBytes;

// One pair conversion: From and To select the rule, In1 and In2 are the bytes read, Out1 and Out2
// the bytes expected.
struct TPairCase {
  const char* Name;
  const char* From;
  const char* To;
  std::uint8_t In1, In2, Out1, Out2;
};

std::ostream& operator<<(std::ostream& out, const TPairCase& c) { return out << c.Name; }

// The TEST cases further down use the same suite name without clashing, because the instantiated
// rows are registered under Rows/KanjiPair.
class KanjiPair : public testing::TestWithParam<TPairCase> {};

TEST_P(KanjiPair, GivesTheOutputPair) {
  const TPairCase& c = GetParam();
  const TKanjiPair out = ConvertKanjiPair(c.From, c.To, c.In1, c.In2);
  EXPECT_EQ(out.First, c.Out1);
  EXPECT_EQ(out.Second, c.Out2);
}

// The jisk to sjis rows follow one pattern: the first output byte is (row + 1) / 2 + 0x70, plus
// 0x40 from row 0x5F on. So 0x30 gives 0x18 + 0x70 = 0x88. For an even row byte the second is cell
// + 0x7E, so 0x21 gives 0x9F. Bytes outside 0x21 to 0x7E go through the same arithmetic instead of
// being refused. Into euc, jisk inverts the high bit (B0 becomes 30), while euck sets it (30 and
// B0 both give B0).
const TPairCase PairCases[] = {
    // clang-format off
    {"FirstCode",          "jisk", "sjis", 0x21, 0x21, 0x81, 0x40},
    {"OddRowFirstCell",    "jisk", "sjis", 0x30, 0x21, 0x88, 0x9F},
    {"EvenRowLowCell",     "jisk", "sjis", 0x30, 0x5F, 0x88, 0xDD},
    {"EvenRowHighCell",    "jisk", "sjis", 0x30, 0x60, 0x88, 0xDE},
    {"EvenRowLastCell",    "jisk", "sjis", 0x30, 0x7E, 0x88, 0xFC},
    {"OddRow",             "jisk", "sjis", 0x31, 0x21, 0x89, 0x40},
    {"LastLowLead",        "jisk", "sjis", 0x5E, 0x7E, 0x9F, 0xFC},
    {"FirstHighLead",      "jisk", "sjis", 0x5F, 0x21, 0xE0, 0x40},
    {"LastCode",           "jisk", "sjis", 0x7E, 0x7E, 0xEF, 0xFC},
    {"EucIntoSjis",        "euck", "sjis", 0xB0, 0xA1, 0x88, 0x9F},
    {"EucFirstIntoSjis",   "euck", "sjis", 0xA1, 0xA1, 0x81, 0x40},
    {"JisIntoEuc",         "jisk", "euc",  0x30, 0x21, 0xB0, 0xA1},
    {"JisHighBitsInverted","jisk", "euc",  0xB0, 0xA1, 0x30, 0x21},
    {"EucIntoEuc",         "euck", "euc",  0xB0, 0xA1, 0xB0, 0xA1},
    {"EucLowIntoEuc",      "euck", "euc",  0x30, 0x21, 0xB0, 0xA1},
    {"JisIntoZone",        "jisk", "zone", 0x30, 0x21, 0xB0, 0xA1},
    {"Spaces",             "jisk", "sjis", 0x20, 0x20, 0x80, 0x9E},
    {"Zeros",              "jisk", "sjis", 0x00, 0x00, 0x70, 0x7E},
    {"EucSpaces",          "euck", "sjis", 0x40, 0x40, 0x90, 0xBE},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Rows, KanjiPair, testing::ValuesIn(PairCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// All 94 x 94 = 8836 pairs are tried, both through JisToSjis directly and as EUC bytes, which are
// the same codes with the high bit set.
TEST(KanjiPair, EveryJisCodeMatchesTheReference) {
  for (int row = 0x21; row <= 0x7E; ++row) {
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const auto expected = reference::ShiftJisOf(row, cell);
      const TKanjiPair jis = JisToSjis(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(cell));
      const TKanjiPair euc = ConvertKanjiPair("euck", "sjis", static_cast<std::uint8_t>(row | 0x80),
                                              static_cast<std::uint8_t>(cell | 0x80));
      ASSERT_EQ(jis.First, expected.first) << row << "," << cell;
      ASSERT_EQ(jis.Second, expected.second) << row << "," << cell;
      ASSERT_EQ(euc.First, expected.first);
      ASSERT_EQ(euc.Second, expected.second);
    }
  }
}

TEST(KanjiPair, EveryCodeTheSystemIconvConvertsGivesTheSameBytes) {
  iconv_t converter = iconv_open("SHIFT_JIS", "EUC-JP");
  // iconv_open reports failure as -1 cast to its handle type. A system without this converter
  // skips the test instead of failing it.
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no EUC-JP to SHIFT_JIS";
  int compared = 0;
  for (int row = 0x21; row <= 0x7E; ++row) {
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      char in[2] = {static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
      char out[8];
      char* inPtr = in;
      char* outPtr = out;
      std::size_t inLeft = 2, outLeft = sizeof out;
      // A call without buffers returns the converter to its initial state, so a pair that failed
      // cannot affect the next one.
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      // Pairs that iconv refuses have no reference value and are passed over.
      if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) continue;
      // Only results of exactly two bytes are compared, that is when 6 of the 8 output bytes are
      // left.
      if (sizeof out - outLeft != 2) continue;
      ++compared;
      const auto euc = ConvertKanjiPair("euck", "sjis", static_cast<std::uint8_t>(in[0]),
                                        static_cast<std::uint8_t>(in[1]));
      const auto jis = ConvertKanjiPair("jisk", "sjis", static_cast<std::uint8_t>(row),
                                        static_cast<std::uint8_t>(cell));
      EXPECT_EQ(euc.First, static_cast<std::uint8_t>(out[0])) << row << "," << cell;
      EXPECT_EQ(euc.Second, static_cast<std::uint8_t>(out[1])) << row << "," << cell;
      EXPECT_EQ(jis.First, euc.First);
      EXPECT_EQ(jis.Second, euc.Second);
    }
  }
  iconv_close(converter);
  // Skipped pairs are not failures, so without this lower bound the test would pass even if iconv
  // had converted nothing.
  EXPECT_GT(compared, 6000);  // JIS X 0208 has 6879 characters
}

TEST(KanjiPair, FourColumnRangeInsideARecord) {
  // Columns count from 1 and include both ends: 2 to 5 are the four bytes 30 21 30 22, with AA and
  // BB as neighbours outside the range.
  const TBytes record = Hex("AA 30 21 30 22 BB");
  TConvEntry entry;
  entry.StartColumn = 2;
  entry.EndColumn = 5;
  std::strcpy(entry.FromCode, "jisk");
  std::strcpy(entry.ToCode, "sjis");
  // The EE filling reveals any write past the converted bytes. The first byte is set by hand
  // because the conversion is told to start writing at position 1.
  TBytes output(8, 0xEE);
  output[0] = 0xAA;
  const TRangeResult result = ConvertCharRange(record.data(), entry, '1', output.data(), 1);
  // Both positions count from 0 and point just past the range: output 1 + 4 = 5, and input 5,
  // where BB stands. BB itself is not copied.
  EXPECT_EQ(result.OutputPos, 5);
  EXPECT_EQ(result.InputPos, 5);
  EXPECT_EQ(output, Hex("AA 88 9F 88 A0 EE EE EE"));
}

}  // namespace
}  // namespace qorv
