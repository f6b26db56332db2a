// SPDX-License-Identifier: Apache-2.0
// The character-range converter: positions returned, bytes written, and left-out ranges.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "records/CharRange.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Hex;
using test::TBytes;

// Converts single column ranges of one fixed ten-byte record and compares both the bytes and the
// two positions that come back. Each row of RangeCases becomes a TConvEntry, goes through
// ConvertCharRange at output position 2 of a buffer filled with 0xEE, and is compared as a slice
// of that buffer. The filler shows a write just before or just past the slice. Rows share nothing,
// since each run builds its own record, entry and buffer.
struct TRangeCase {
  const char* Name;
  int Start, End;
  const char* From;
  const char* To;
  char CaseOption;
  const char* Output;  // bytes written from output position 2
  int InputPos;
};

std::ostream& operator<<(std::ostream& out, const TRangeCase& c) { return out << c.Name; }

class CharRange : public testing::TestWithParam<TRangeCase> {};

TEST_P(CharRange, WritesItsBytesAndReturnsThePositions) {
  const TRangeCase& c = GetParam();
  // Columns count from 1 and both ends belong to the range: columns 7 to 8 are 30 21, which
  // KanjiIntoEuc turns into B0 A1.
  const TBytes record = Hex("C1 81 62 5B 6A F1 30 21 40 40");
  TConvEntry entry;
  entry.StartColumn = c.Start;
  entry.EndColumn = c.End;
  std::strcpy(entry.FromCode, c.From);
  std::strcpy(entry.ToCode, c.To);
  TBytes output(32, 0xEE);
  const TRangeResult result = ConvertCharRange(record.data(), entry, c.CaseOption, output.data(), 2);
  const TBytes expected = Hex(c.Output);
  EXPECT_EQ(result.InputPos, c.InputPos);
  // An assertion, because the lines below build iterators and an index from this position. A row
  // with empty output expects 2 here, while its input position still moves to the end column.
  ASSERT_EQ(result.OutputPos, 2 + static_cast<int>(expected.size()));
  EXPECT_EQ(TBytes(output.begin() + 2, output.begin() + result.OutputPos), expected);
  EXPECT_EQ(output[1], 0xEE);
  EXPECT_EQ(output[result.OutputPos], 0xEE);
}

const TRangeCase RangeCases[] = {
    // clang-format off
    {"WholeRecordEbc",     1, 10, "ebc",  "jis",  '0', "41 61 20 5C 20 31 20 20 20 20", 10},
    {"WholeRecordEbck",    1, 10, "ebck", "jis",  '0', "41 B1 61 5C 20 31 20 20 20 20", 10},
    {"WholeRecordEbca",    1, 10, "ebca", "jis",  '0', "41 61 20 24 7C 31 20 20 20 20", 10},
    {"LowerIntoUpper",     1, 3,  "ebck", "jis",  '1', "41 B1 41",                       3},
    {"UpperIntoLower",     1, 3,  "ebc",  "jis",  '2', "61 61 20",                       3},
    {"OneColumn",          6, 6,  "ebck", "jis",  '0', "31",                             6},
    {"EbcdicIntoSjis",     3, 6,  "ebc",  "sjis", '0', "",                               6},
    {"EbcdicIntoString",   1, 10, "ebca", "string", '0', "",                            10},
    {"KanjiIntoEuc",       7, 8,  "jisk", "euc",  '1', "B0 A1",                          8},
    {"KanjiCaseRuleNever", 7, 8,  "euck", "sjis", '2', "88 9F",                          8},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Rows, CharRange, testing::ValuesIn(RangeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qorv
