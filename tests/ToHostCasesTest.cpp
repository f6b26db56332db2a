// SPDX-License-Identifier: Apache-2.0
// The run back to the host on what no run into the PC writes: trimmed and long lines, characters
// without a host code, mixed fields without spaces around their runs or too long for their field,
// number texts of every shape, and the lines that have no way back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Messages.h"
#include "TestSupport.h"
#include "ToHost.h"

namespace qorv {
namespace {

// Feeds small literal PC texts and instruction lines to RunToHost and compares the exact host
// bytes, the messages and the status. ToHost is the common path: it puts the texts into a
// temporary directory, runs, and gathers what the recording host saw and what stands in the
// output. Table rows go through it in one parameterised test that splits the summary off the
// messages and expects a completed run. Refused lines have a table of their own, which needs an
// output file that exists beforehand. The remaining tests cover selection, places, a cut-off last
// record, the check without output, and stopping.
struct TBack {
  TRunStatus Status{};
  std::vector<std::string> Messages;  // with their places, the summary last
  std::string Host;                   // in hexadecimal
};

// The output is read back whatever the status is, so a test can look at what a failed run left
// behind, as the one on the incomplete last record does. The directory object has to live until
// that read, which is why the bytes are copied into the result here.
TBack ToHost(const std::string& instructions, std::string_view pc) {
  test::TTempDir dir;
  test::TPlaceRecordingHost host;
  TRunCounts counts;
  TBack back;
  back.Status = RunToHost(dir.Path("host.dat"), dir.Write("pc.txt", pc), dir.Write("inst.txt", instructions),
                          host, counts);
  back.Messages = host.Messages;
  back.Host = test::HexString(test::ReadFile(dir.Path("host.dat")));
  return back;
}

struct TCase {
  const char* Name;
  const char* Instructions;
  // A view of a string literal, which stays alive for the whole program. Where a hex escape is
  // followed by a letter from A to F the literal is split, as in "A\xB1" "C", because the letter
  // would otherwise be read as one more digit of the escape.
  std::string_view Pc;
  const char* Host;
  // The whole list is compared, so an empty one asserts that the run had nothing to warn about.
  std::vector<std::string> Warnings;  // the messages before the summary
};

// Gives a message in the form the recording host keeps it: text, bar, place. The bytes in a
// field's place are its PC columns padded with spaces to their width, so 1.234 in a field of 7
// columns reads 31 2E 32 33 34 20 20.
std::string Field(std::string_view text, const std::string& place) { return std::string(text) + " | " + place; }

// Number messages quote the text between two fixed parts. The quoted value has lost the spaces
// around it but keeps those inside: "1 2" is quoted as it stands, without the four spaces that
// fill its field.
std::string Value(std::string_view text, std::string_view value) {
  return std::string(text) + std::string(value) + std::string(MsgNumberValueEnd);
}

class ToHostCaseTest : public testing::TestWithParam<TCase> {};

// Warnings do not fail a run, so each row expects Completed. A case whose run fails needs a test
// of its own.
TEST_P(ToHostCaseTest, WritesTheHostRecordAndItsWarnings) {
  const TCase& row = GetParam();
  const TBack back = ToHost(row.Instructions, row.Pc);
  EXPECT_EQ(back.Host, row.Host);
  // An assertion that ends the test, because end() - 1 on an empty vector is undefined.
  ASSERT_FALSE(back.Messages.empty());
  // The summary is dropped without a look at its counts; the tests that use SummaryText compare
  // those.
  const std::vector<std::string> warnings(back.Messages.begin(), back.Messages.end() - 1);
  EXPECT_EQ(warnings, row.Warnings);
  EXPECT_EQ(back.Status, TRunStatus::Completed);
}

// Rows keep the pointer from c_str(), so this must be an object that lives as long as the tests; a
// temporary would leave them dangling. The width is 7 because 3 packed bytes hold 5 digits, to
// which a sign and a decimal point are added, as in -123.45.
const std::string NumberLine = "length=3\ncode=LF\n1,3,pac,string,2\n";  // PC width 7

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, ToHostCaseTest, testing::Values(
    // Lines and records.
    TCase{"TrimmedLineGivesHostSpaces", "length=6\ncode=LF\n1,3,ebc,jis\n4,6,ebc,jis\n", "AB\n",
          "C1 C2 40 40 40 40", {}},
    TCase{"TrimmedLinePadsCopiedColumnsWithTheEbcdicSpace", "length=4\ncode=LF\n1,2,ebc,jis\n", "AB1\n",
          "C1 C2 31 40", {}},
    TCase{"EmptyLineIsABlankRecord", "length=5\ncode=LF\n1,2,ebc,jis\n3,5,pac,string\n", "\n",
          "40 40 40 40 40", {}},
    TCase{"LongLineIsCutAtTheWidth", "length=2\ncode=LF\n1,2,ebc,jis\n", "AB\nABCD\n", "C1 C2 C1 C2",
          {Field("行が長すぎます。切り捨てます。（2 行目の 3 桁目以降）", "field record 2 offset 3 columns 1-2 bytes 41 42")}},
    TCase{"CrLfLinesAndALastLineWithoutItsEnd", "length=2\ncode=CR,LF\n1,2,ebc,jis\n", "AB\r\nCD",
          "C1 C2 C3 C4", {}},
    TCase{"CrBeforeLfEndsTheLineUnderCodeLf", "length=2\ncode=LF\n1,2,ebc,jis\n", "A\r\nCD\n",
          "C1 40 C3 C4", {}},
    TCase{"CrLines", "length=2\ncode=CR\n1,2,ebc,jis\n", "AB\rCD\r", "C1 C2 C3 C4", {}},
    TCase{"FixedRecordsWithoutCode", "length=2\n1,2,ebc,jis\n", "ABCD", "C1 C2 C3 C4", {}},
    // Text.
    TCase{"CharacterWithoutAHostCodeIsTheSpace", "length=3\ncode=LF\n1,3,ebc,jis\n", "A\xB1" "C\n",
          "C1 40 C3", {Field(MsgNoHostCode, "field record 1 offset 0 columns 1-3 bytes 41 B1 43")}},
    TCase{"SpaceIsTheEbcSpace", "length=2\ncode=LF\n1,2,ebc,jis\n", " \\\n", "40 5B", {}},
    TCase{"EbckOwnBytes", "length=4\ncode=LF\n1,4,ebck,jis\n", " [^~\n", "40 70 B0 A1", {}},
    TCase{"EbcaSymbols", "length=5\ncode=LF\n1,5,ebca,jis\n", "!]$|\\\n", "4F 5A 5B 6A E0", {}},
    // Kanji.
    TCase{"AsciiInAJisKanjiField", "length=4\ncode=LF\n1,4,jisk,sjis\n", "AB\x88\x9F\n", "21 21 30 21",
          {Field(MsgNoHostKanji, "field record 1 offset 0 columns 1-4 bytes 41 42 88 9F")}},
    TCase{"AsciiInAnEucKanjiField", "length=4\ncode=LF\n1,4,euck,euc\n", "\xB0\xA1" "AB\n", "B0 A1 A1 A1",
          {Field(MsgNoHostKanji, "field record 1 offset 0 columns 1-4 bytes B0 A1 41 42")}},
    TCase{"AsciiInAnIbmKanjiField", "length=4\ncode=LF\n1,4,ibmk,sjis\n", "\x81\x40" "AB\n", "40 40 40 40",
          {Field(MsgNoHostKanji, "field record 1 offset 0 columns 1-4 bytes 81 40 41 42")}},
    TCase{"UserAreaHasNoJisCode", "length=2\ncode=LF\n1,2,jisk,sjis\n", "\xF0\x40\n", "21 21",
          {Field(MsgNoHostKanji, "field record 1 offset 0 columns 1-2 bytes F0 40")}},
    TCase{"NecRowThirteenIntoIbmKanji", "length=2\ncode=LF\n1,2,ibmk,sjis\n", "\x87\x54\n", "41 F1", {}},
    TCase{"EucIntoEuck", "length=2\ncode=LF\n1,2,euck,sjis\n", "\x88\x9F\n", "B0 A1", {}},
    // Mixed fields.
    TCase{"MixedRunWithoutSpacesTakesTheTrailingSpaces", "length=6\ncode=LF\n1,6,ibm930,sjis\n",
          "A\x81\x40" "B  \n", "C1 0E 40 40 0F C2", {}},
    TCase{"MixedSpacesAroundARunBecomeItsShiftCodes", "length=5\ncode=LF\n1,5,ibm930,sjis\n",
          " \x81\x40 A\n", "0E 40 40 0F C1", {}},
    TCase{"MixedOneSpaceBetweenTwoRuns", "length=8\ncode=LF\n1,8,ibm939,sjis\n",
          "\x81\x40 \x81\x40   \n", "0E 40 40 0F 0E 40 40 0F", {}},
    TCase{"MixedYenAndOverline", "length=4\ncode=LF\n1,2,ibm930,sjis\n3,4,ibm939,sjis\n", "\\~\\~\n",
          "5B A1 B2 A0", {}},
    TCase{"MixedFieldThatOverflowsIsCutAtAWholeCharacter", "length=4\ncode=LF\n1,4,ibm930,sjis\n",
          "A\x81\x40" "B\n", "C1 40 40 40",
          {Field("漢字混在の項目に収まりません。以降を空白とします。（レコード 1、桁 1-4、文字 X'8140'）",
                 "field record 1 offset 0 columns 1-4 bytes 41 81 40 42")}},
    TCase{"MixedOverflowKeepsTheRunsSi", "length=6\ncode=LF\n1,6,ibm930,sjis\n",
          "\x81\x40\x81\x40" "AB\n", "0E 40 40 40 40 0F",
          {Field("漢字混在の項目に収まりません。以降を空白とします。（レコード 1、桁 1-6、文字 X'41'）",
                 "field record 1 offset 0 columns 1-6 bytes 81 40 81 40 41 42")}},
    // Numbers: a packed field of 3 bytes with 2 decimals reads a text of 7.
    TCase{"NumberWithPlusAndSpaces", NumberLine.c_str(), " +1.5  \n", "00 15 0C", {}},
    TCase{"NumberAsTheRunIntoThePcWritesIt", NumberLine.c_str(), "-123.45\n", "12 34 5D", {}},
    TCase{"NegativeZeroIsD", NumberLine.c_str(), "-0.00\n", "00 00 0D", {}},
    TCase{"BlankNumberIsABlankField", NumberLine.c_str(), "       \n", "40 40 40", {}},
    TCase{"TooManyDecimals", NumberLine.c_str(), "1.234\n", "00 00 0C",
          {Field(Value(MsgNumberTooManyDecimals, "1.234"), "field record 1 offset 0 columns 1-7 bytes 31 2E 32 33 34 20 20")}},
    TCase{"TooManyDigits", NumberLine.c_str(), "1234\n", "00 00 0C",
          {Field(Value(MsgNumberTooLarge, "1234"), "field record 1 offset 0 columns 1-7 bytes 31 32 33 34 20 20 20")}},
    TCase{"SpaceInsideANumber", NumberLine.c_str(), "1 2\n", "00 00 0C",
          {Field(Value(MsgNumberNotANumber, "1 2"), "field record 1 offset 0 columns 1-7 bytes 31 20 32 20 20 20 20")}},
    TCase{"SignAlone", NumberLine.c_str(), "-\n", "00 00 0C",
          {Field(Value(MsgNumberNotANumber, "-"), "field record 1 offset 0 columns 1-7 bytes 2D 20 20 20 20 20 20")}},
    TCase{"NegativeIntoUpac", "length=3\ncode=LF\n1,3,upac,string\n", "-5\n", "00 00 0F",
          {Field(Value(MsgNumberNegative, "-5"), "field record 1 offset 0 columns 1-6 bytes 2D 35 20 20 20 20")}},
    TCase{"NegativeForwardTextIntoUzon", "length=2\ncode=LF\n1,2,uzon,string\n", "-12\n", "F0 F0",
          {Field(Value(MsgNumberNegative, "-12"), "field record 1 offset 0 columns 1-3 bytes 2D 31 32")}},
    TCase{"UpacIsUnsigned", "length=3\ncode=LF\n1,3,upac,string\n", "12345\n", "12 34 5F", {}},
    TCase{"SignedIbmPackedNegativeIsD", "length=3\ncode=LF\n1,3,spac,string,2\n", "-123.45\n", "12 34 5D", {}},
    TCase{"SignedIbmPackedPositiveIsC", "length=3\ncode=LF\n1,3,spac,string\n", " +42 \n", "00 04 2C", {}},
    TCase{"SignedIbmPackedTooManyDigits", "length=2\ncode=LF\n1,2,spac,string\n", "1234\n", "00 0C",
          {Field(Value(MsgNumberTooLarge, "1234"), "field record 1 offset 0 columns 1-4 bytes 31 32 33 34")}},
    TCase{"ZonedNegative", "length=3\ncode=LF\n1,3,zon,string\n", "-12\n", "F0 F1 D2", {}},
    TCase{"UzonIsUnsigned", "length=3\ncode=LF\n1,3,uzon,string\n", "12\n", "F0 F1 F2", {}},
    TCase{"DecimalsBeyondTheDigitsAreIgnored", "length=2\ncode=LF\n1,2,zon,string,5\n", "12\n", "F1 C2", {}},
    TCase{"BinaryMostNegative", "length=2\ncode=LF\n1,2,bin,string\n", "-32768\n", "80 00", {}},
    TCase{"BinaryBeyondItsRange", "length=2\ncode=LF\n1,2,bin,string\n", "32768\n", "00 00",
          {Field(Value(MsgNumberTooLarge, "32768"), "field record 1 offset 0 columns 1-6 bytes 33 32 37 36 38 20")}},
    TCase{"UnsignedBinaryFull", "length=1\ncode=LF\n1,1,ubin,string,1\n", "25.5\n", "FF", {}},
    TCase{"BlankBinaryIsZeroWithAWarning", "length=1\ncode=LF\n1,1,bin,string\n", "\n", "00",
          {Field(MsgNumberBlankBinary, "field record 1 offset 0 columns 1-4 bytes 20 20 20 20")}}
), [](const testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });
// clang-format on

TEST(ToHost, SelectorIsAppliedToTheHostRecord) {
  // The selector compares column 1 with C1, the host code of A. The PC byte of A is 41, so a
  // selector applied to the PC record would keep nothing. ABC and AQQ pass and XYZ does not, hence
  // 3 read and 2 written.
  const TBack back = ToHost("length=3\ncode=LF\nselect=1,1,c1\n1,3,ebc,jis\n", "ABC\nXYZ\nAQQ\n");
  EXPECT_EQ(back.Host, "C1 C2 C3 C1 D8 D8");
  EXPECT_EQ(back.Messages.back(), test::SummaryText(3, 2));
}

TEST(ToHost, PlacesNameThePcRecordAndThePcColumns) {
  // The packed field of host columns 3-4 is PC columns 3-6.
  const TBack back = ToHost("length=4\ncode=LF\n1,2,ebc,jis\n3,4,pac,string\n", "AB0012\nCDxx\n");
  // Two packed bytes hold 3 digits, so 0012 becomes 01 2C. In the second line xx is no number and
  // the field gets zero with a plus sign, 00 0C, while the text field beside it is converted as
  // usual.
  EXPECT_EQ(back.Host, "C1 C2 01 2C C3 C4 00 0C");
  ASSERT_EQ(back.Messages.size(), 2u);
  // The offset is where the record starts, not the field: the first line has 6 characters and its
  // line end, so record 2 is at 7. The second line stops after 4 characters, and the place shows
  // the missing two of columns 3-6 as spaces.
  EXPECT_EQ(back.Messages[0], Field(Value(MsgNumberNotANumber, "xx"), "field record 2 offset 7 columns 3-6 bytes 78 78 20 20"));
}

TEST(ToHost, IncompleteLastFixedRecordIsReportedAndFailsTheRun) {
  // Without a code line the PC file is cut into records of 2 bytes. AB is a whole record and is
  // still written; the C left over is the tail, at offset 2, and turns the status into Failed.
  const TBack back = ToHost("length=2\n1,2,ebc,jis\n", "ABC");
  EXPECT_EQ(back.Host, "C1 C2");
  EXPECT_EQ(back.Status, TRunStatus::Failed);
  ASSERT_EQ(back.Messages.size(), 2u);
  EXPECT_EQ(back.Messages[0], std::string(MsgIncompleteRecordBefore) + "1" + std::string(MsgIncompleteRecordAfter) +
                                  " | tail record 2 offset 2 bytes 43");
}

// Each line without a way back is refused by the checks, before anything is written.
struct TRefusal {
  const char* Name;
  const char* Instructions;
  // The messages of the checks in the order of their lines. The closing message that the
  // instructions are invalid is left out here, since the test adds it to each row.
  std::vector<std::string> Messages;
};

class ToHostRefusalTest : public testing::TestWithParam<TRefusal> {};

// The output file exists with known content before the run. Opening it for writing ahead of the
// checks would empty it, and the last comparison would then fail. The PC text can be the same for
// every row because the instructions are refused first.
TEST_P(ToHostRefusalTest, LeavesTheOutputUntouched) {
  const TRefusal& row = GetParam();
  test::TTempDir dir;
  const std::string output = dir.Write("host.dat", "kept");
  test::TPlaceRecordingHost host;
  TRunCounts counts;
  EXPECT_EQ(RunToHost(output, dir.Write("pc.txt", "ABCDEFGH\n"), dir.Write("inst.txt", row.Instructions), host, counts),
            TRunStatus::Failed);
  std::vector<std::string> expected = row.Messages;
  expected.push_back(std::string(MsgInstructionsInvalid));
  // The expected list ends with the closing message: a refused run shows no summary, unlike a run
  // that stops or fails on its data.
  EXPECT_EQ(host.Messages, expected);
  EXPECT_EQ(test::ReadFile(output), test::Bytes("kept"));
}

std::string Check(std::string_view text, const std::string& place) { return std::string(text) + " | " + place; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, ToHostRefusalTest, testing::Values(
    TRefusal{"RangeTheRunIntoThePcLeavesOut", "length=8\n1,4,ebc,sjis\n",
             {Check(MsgNoReverse, "check line 2 columns 1-4")}},
    TRefusal{"PackedIntoZone", "length=8\n1,3,pac,zone\n", {Check(MsgNoReverse, "check line 2 columns 1-3")}},
    TRefusal{"PackedIntoPacked", "length=8\n1,3,pac,pac\n", {Check(MsgNoReverse, "check line 2 columns 1-3")}},
    TRefusal{"IbmPackedIntoZoneOrPacked", "length=8\n1,3,spac,zone\n4,6,upac,pac\n",
             {Check(MsgNoReverse, "check line 2 columns 1-3"), Check(MsgNoReverse, "check line 3 columns 4-6")}},
    TRefusal{"KanjiIntoANumberCode", "length=8\n1,4,jisk,string\n", {Check(MsgNoReverse, "check line 2 columns 1-4")}},
    TRefusal{"EachLineItsMessage", "length=8\n1,2,ebc,pac\n3,4,euck,zone\n5,8,ebck,jis\n",
             {Check(MsgNoReverse, "check line 2 columns 1-2"), Check(MsgNoReverse, "check line 3 columns 3-4")}},
    TRefusal{"RdwRecords", "length=8\nformat=rdw\n1,4,ebc,jis\n", {Check(MsgNoReverseVariable, "check line 2")}},
    TRefusal{"BdwRecords", "length=8\nformat=bdw\n1,4,ebc,jis\n", {Check(MsgNoReverseVariable, "check line 2")}},
    TRefusal{"ForwardChecksToo", "length=8\n1,4,ebc,xyz\n", {Check(MsgBadToCode, "check line 2 columns 1-4")}}
), [](const testing::TestParamInfo<TRefusal>& info) { return std::string(info.param.Name); });
// clang-format on

TEST(ToHost, CheckWritesNothingAndCountsTheRecords) {
  test::TTempDir dir;
  test::TRecordingHost host;
  TRunCounts counts;
  // The check takes no output path at all, only the PC text and the instructions.
  EXPECT_EQ(CheckToHost(dir.Write("pc.txt", "AB\nCD\n"), dir.Write("inst.txt", "length=2\ncode=LF\n1,2,ebc,jis\n"),
                        host, counts),
            TRunStatus::Completed);
  EXPECT_EQ(counts.RecordsRead, 2);
  // The second number of the summary is 2 although no file is made: it counts the records a run
  // would have written.
  EXPECT_EQ(host.Messages, std::vector<std::string>{test::SummaryText(2, 2)});
}

}  // namespace
}  // namespace qorv

namespace qorv {
namespace {

// A host that asks to stop at its first chance.
class TStoppingHost final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view text) override { Messages.emplace_back(text); }
  void SetProgress(int position) override { Progress.push_back(position); }
  // Says yes from the first question on, so the place where the run ends shows when it first asks.
  bool StopRequested() override { return true; }
  std::vector<std::string> Messages;
  std::vector<int> Progress;
};

TEST(ToHost, StopRequestEndsTheRunAfterWholeRecords) {
  test::TTempDir dir;
  std::string pc;
  // 250 lines are more than the 100 after which the run asks, and the request falls in the middle
  // of the file, where a lost or half-written record would show.
  for (int i = 0; i < 250; ++i) pc += "AB\n";
  TStoppingHost host;
  TRunCounts counts;
  EXPECT_EQ(RunToHost(dir.Path("host.dat"), dir.Write("pc.txt", pc), dir.Write("inst.txt", "length=2\ncode=LF\n1,2,ebc,jis\n"),
                      host, counts),
            TRunStatus::Failed);
  // The notice of the stop comes before the summary, and the summary counts only what was done,
  // 100 read and 100 written.
  EXPECT_EQ(host.Messages, (std::vector<std::string>{std::string(MsgRunStopped), test::SummaryText(100, 100)}));
  // 100 records of 2 bytes each; the host file has no line ends. What was written before the stop
  // stays in the output.
  EXPECT_EQ(test::ReadFile(dir.Path("host.dat")).size(), 200u);
  // 100 of 250 records is 40 percent. No closing 100 follows, since the run did not reach the end.
  EXPECT_EQ(host.Progress, std::vector<int>{40});
}

}  // namespace
}  // namespace qorv
