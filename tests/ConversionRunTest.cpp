// SPDX-License-Identifier: Apache-2.0
// Whole conversion runs on temporary files: record loop, selection, line ends, progress, every
// failure message with the files it leaves, and the mends for same-file output and write errors.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "instructions/CaseOption.h"
#include "fields/CodeTables.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Bytes;
using test::Convert;
using test::Hex;
using test::ReadFile;
using test::SummaryText;
using test::TBytes;
using test::TRecordingHost;
using test::TRun;
using test::TTempDir;
using TMessages = std::vector<std::string>;

// Joins count copies of the record with nothing between them, as fixed-length input has no
// separators; a count of 0 gives an empty file.
TBytes Repeat(const TBytes& record, int count) {
  TBytes bytes;
  for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// One run as data: the instruction text, the input bytes, the exact output and the two record
// counts expected in the summary message.
struct TLoopCase {
  const char* Name;
  const char* Instructions;
  TBytes Input;
  TBytes Output;
  long long Read;
  long long Written;
};

// Lets the test framework print a failing parameter by its name rather than as a dump of the
// struct's bytes.
std::ostream& operator<<(std::ostream& out, const TLoopCase& c) { return out << c.Name; }

class RecordLoop : public testing::TestWithParam<TLoopCase> {};

// Compares the output as hex text so that a mismatch can be read. The message list must equal the
// summary alone, so an unexpected warning fails the row too.
TEST_P(RecordLoop, WritesTheExpectedBytes) {
  const TLoopCase& c = GetParam();
  const TRun run = Convert(c.Instructions, c.Input);
  EXPECT_EQ(test::HexString(run.Output), test::HexString(c.Output));
  EXPECT_EQ(run.Host.Messages, TMessages{SummaryText(c.Read, c.Written)});
  EXPECT_EQ(run.Status, TRunStatus::Completed);
}

// Ranges are 1-based and inclusive, and columns outside them are copied. With ebc into sjis the
// range is dropped, yet the record still counts as written, even when no byte is left. In
// KanjiAndPacked, 12 34 5D with two decimals gives -123.45, the D being the minus sign, and the FF
// after it is copied. The key c100c2 stops at its zero byte: C1 00 FF matches, while C1 01 C2
// already differs at the second byte.
const TLoopCase LoopCases[] = {
    {"EmptyInput", "length=10\n", {}, {}, 0, 0},
    {"NoRangesCopyWithCrLf", "length=3\ncode=CR,LF\n", Bytes("abcdef"), Bytes("abc\r\ndef\r\n"), 2, 2},
    {"LineEndCr", "length=2\ncode=CR\n", Bytes("ab"), Bytes("ab\r"), 1, 1},
    {"LineEndLf", "length=2\ncode=LF\n", Bytes("ab"), Bytes("ab\n"), 1, 1},
    {"RangeInTheMiddle", "length=10\n3,6,ebc,jis\n", Hex("01 02 C1 C2 81 5B 07 08 09 0A"),
     Hex("01 02 41 42 61 5C 07 08 09 0A"), 1, 1},
    {"EbcdicIntoSjisIsLeftOut", "length=10\n3,6,ebc,sjis\n", Hex("01 02 C1 C2 81 5B 07 08 09 0A"),
     Hex("01 02 07 08 09 0A"), 1, 1},
    {"EveryByteLeftOutNoLineEnd", "length=2\n1,2,ebc,sjis\n", Hex("C1 C2 C3 C4 C5 C6"), {}, 3, 3},
    {"WholeRecordWithCaseRule", "length=4\nconvert=lowercase-into-uppercase\n1,4,ebck,jis\n",
     Hex("62 81 C1 40"), Hex("41 B1 41 20"), 1, 1},
    {"RangesInFileOrderOrNot", "length=6\n5,6,ebca,jis\n1,2,ebc,jis\n", Hex("5B 5B 00 00 5B 5B"),
     Hex("5C 5C 00 00 24 24"), 1, 1},
    {"OneColumnRangesAtBothEnds", "length=3\n3,3,ebc,jis\n1,1,ebc,jis\n", Hex("F1 F1 F1"),
     Hex("31 F1 31"), 1, 1},
    {"KanjiAndPacked", "length=8\ncode=LF\n1,4,jisk,sjis\n5,7,pac,string,2\n",
     Hex("30 21 30 22 12 34 5D FF"), Bytes("\x88\x9F\x88\xA0-123.45\xFF\n"), 1, 1},
    {"SelectorKeepsMatchingRecords", "length=3\nselect=1,1,c1\n", Hex("C1 01 02 C2 03 04 C1 05 06"),
     Hex("C1 01 02 C1 05 06"), 3, 2},
    {"SelectorKeyWithZeroStopsTheCompare", "length=3\nselect=1,3,c100c2\n",
     Hex("C1 00 FF C1 01 C2 C1 00 C2"), Hex("C1 00 FF C1 00 C2"), 3, 2},
    {"SelectorKeyNotFound", "length=2\nselect=2,2,ff\n", Hex("01 02 03 04"), {}, 2, 0},
};

// The row name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rows, RecordLoop, testing::ValuesIn(LoopCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ConversionRun, ProgressEveryHundredRecordsAndAtTheEnd) {
  const TRun run = Convert("length=10\n", Repeat(Bytes("0123456789"), 250));
  // Reports come after records 100 and 200, at 100/250 = 40 and 200/250 = 80 percent, and the end
  // adds 100.
  EXPECT_EQ(run.Host.Progress, (std::vector<int>{40, 80, 100}));
  // The text is spelled out here, so the wording and the counts are checked without SummaryText.
  EXPECT_EQ(run.Host.Messages, TMessages{"入力レコードは 250件，出力レコードは 250件でした。"});
  EXPECT_EQ(run.Output.size(), 2500u);
}

TEST(ConversionRun, LongestOutputRecordFitsWhole) {
  // 5000 columns of one-byte packed fields as "string" with a point: 3 bytes each, then CR LF.
  std::string instructions = "length=5000\ncode=CR,LF\n";
  // 98 one-column fields come first, then one field over the remaining 4902 columns.
  for (int column = 1; column <= 98; ++column)
    instructions += std::to_string(column) + "," + std::to_string(column) + ",pac,string,1\n";
  instructions += "99,5000,pac,string,1\n";
  // 0x55 holds two digits 5. A packed field needs its sign in the last half byte, so the last byte
  // of each field becomes 0x5D: digit 5, minus.
  TBytes record(5000, 0x55);
  for (int i = 0; i < 98; ++i) record[i] = 0x5D;
  record[4999] = 0x5D;
  const TRun run = Convert(instructions, Repeat(record, 3));
  ASSERT_EQ(run.Host.Messages.back(), SummaryText(3, 3));
  // The last field has 2 * 4902 - 1 digits, as one half byte is the sign; the minus and the point
  // bring it to 2 * 4902 + 1. With the short fields and CR LF a record takes 294 + 9805 + 2 =
  // 10101 bytes.
  const std::size_t recordOutput = 98 * 3 + (2 * 4902 + 1) + 2;
  ASSERT_EQ(run.Output.size(), 3 * recordOutput);
  EXPECT_EQ(TBytes(run.Output.begin(), run.Output.begin() + 3), Bytes("-.5"));
  EXPECT_EQ(TBytes(run.Output.end() - 4, run.Output.end()), Bytes(".5\r\n"));
}

TEST(ConversionRun, WidestNumberRecordFitsWhole) {
  // One-byte signed binary fields with a point write 5 bytes each ("-.128"), then a zoned field
  // over the rest of the record.
  std::string instructions = "length=5000\ncode=CR,LF\n";
  for (int column = 1; column <= 98; ++column)
    instructions += std::to_string(column) + "," + std::to_string(column) + ",bin,string,3\n";
  instructions += "99,5000,zon,string,1\n";
  // 0xF9 is a zoned 9. The one-byte binary fields become 0x80, which is -128, and the final 0xD1
  // is digit 1 with a minus zone, making the whole zoned field negative.
  TBytes record(5000, 0xF9);
  for (int i = 0; i < 98; ++i) record[i] = 0x80;
  record[4999] = 0xD1;
  const TRun run = Convert(instructions, Repeat(record, 3));
  ASSERT_EQ(run.Host.Messages.back(), SummaryText(3, 3));
  // A zoned byte holds one digit, so the last field gives 4902 digits plus the minus and the
  // point: 490 + 4904 + 2 = 5396 bytes a record.
  const std::size_t recordOutput = 98 * 5 + (1 + 4902 + 1) + 2;
  ASSERT_EQ(run.Output.size(), 3 * recordOutput);
  // The sixth byte is the minus of the zoned field, so this also shows that it starts right behind
  // the last binary field.
  EXPECT_EQ(TBytes(run.Output.begin(), run.Output.begin() + 6), Bytes("-.128-"));
  EXPECT_EQ(TBytes(run.Output.end() - 7, run.Output.end()), Bytes("999.1\r\n"));
}

// Each code in a 32,760-byte record at its first columns, in the middle and at its last columns,
// with the bytes around them copied.
struct TWideCodeCase {
  // Field and Output are hex text for the source bytes and the converted bytes. The two may differ
  // in length, which shifts everything behind the field in the output record.
  const char* From;
  const char* To;
  int Decimals;
  const char* Field;
  const char* Output;
};

TEST(ConversionRun, HostLengthRecordWithEveryCodeAtStartMiddleAndEnd) {
  // The sign depends on the target: for 12 34 5D it is a leading 2D in a string, the 7 of the last
  // byte 75 in zone, and the low half 7 in pac. In the bin row 00 00 30 39 is 12345, written with
  // leading zeros and two decimals.
  const TWideCodeCase cases[] = {
      // clang-format off
      {"ebc",  "jis",    0, "C1 C2 F1 81",    "41 42 31 61"},
      {"ebck", "jis",    0, "C1 81 F1",       "41 B1 31"},
      {"ebca", "jis",    0, "C1 F1",          "41 31"},
      {"jisk", "sjis",   0, "30 21 30 22",    "88 9F 88 A0"},
      {"jisk", "euc",    0, "30 21",          "B0 A1"},
      {"euck", "sjis",   0, "B0 A1",          "88 9F"},
      {"euck", "euc",    0, "B0 A1",          "B0 A1"},
      {"pac",  "string", 2, "12 34 5D",       "2D 31 32 33 2E 34 35"},
      {"pac",  "zone",   0, "12 34 5D",       "31 32 33 34 75"},
      {"pac",  "pac",    0, "12 34 5D",       "12 34 57"},
      {"zon",  "string", 2, "F1 F2 F3 F4 D5", "2D 31 32 33 2E 34 35"},
      {"bin",  "string", 2, "00 00 30 39",    "30 30 30 30 30 30 31 32 33 2E 34 35"},
      {"ubin", "string", 0, "FF FF",          "36 35 35 33 35"},
      // clang-format on
  };
  constexpr int Length = 32760;
  for (const TWideCodeCase& c : cases) {
    SCOPED_TRACE(std::string(c.From) + " into " + c.To);
    const TBytes field = Hex(c.Field);
    const TBytes converted = Hex(c.Output);
    const int size = static_cast<int>(field.size());
    // For a four-byte field the starts are 0, 16379 and 32756, which become columns 1-4,
    // 16380-16383 and 32757-32760 in the instructions.
    const int starts[] = {0, Length / 2 - 1, Length - size};  // 0-based
    TBytes record(Length);
    // The i * 7 part repeats after 256 bytes and i / 256 changes it from one stretch to the next,
    // so bytes copied from a place 256 off would not match.
    for (int i = 0; i < Length; ++i) record[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    std::string instructions = "limits=host\nlength=32760\ncode=LF\n";
    TBytes expected;
    int copied = 0;
    for (const int start : starts) {
      std::copy(field.begin(), field.end(), record.begin() + start);
      instructions += std::to_string(start + 1) + "," + std::to_string(start + size) + "," + c.From +
                      "," + c.To + "," + std::to_string(c.Decimals) + "\n";
    }
    // Builds the expected record in column order: the untouched bytes since the previous field,
    // then the converted field. The last field ends at the record's end, so no tail remains to be
    // copied.
    for (const int start : starts) {
      expected.insert(expected.end(), record.begin() + copied, record.begin() + start);
      expected.insert(expected.end(), converted.begin(), converted.end());
      copied = start + size;
    }
    expected.push_back(0x0A);
    const TRun run = Convert(instructions, Repeat(record, 2));
    ASSERT_EQ(run.Host.Messages, TMessages{SummaryText(2, 2)});
    // The size must hold before the slices below are taken, or their iterators would run past the
    // output.
    ASSERT_EQ(run.Output.size(), 2 * expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing vectors of over 32,000 bytes. The
    // second record must equal the first, so nothing may carry over between records.
    EXPECT_TRUE(TBytes(run.Output.begin(), run.Output.begin() + expected.size()) == expected);
    EXPECT_TRUE(TBytes(run.Output.begin() + expected.size(), run.Output.end()) == expected);
  }
}

TEST(ConversionRun, LargeInputCrossesManyBlocks) {
  // Records of 7 bytes never line up with the read blocks: none may be lost or split.
  TBytes input;
  // The first byte cycles through the digits and the last carries the low byte of the record
  // number, so a lost or shifted record shows up in the samples.
  for (int i = 0; i < 400000; ++i) {
    const TBytes record = {static_cast<std::uint8_t>(0xF0 + i % 10), 0xC1, 0x81, 1, 2, 3,
                           static_cast<std::uint8_t>(i)};
    input.insert(input.end(), record.begin(), record.end());
  }
  const TRun run = Convert("length=7\ncode=LF\n1,3,ebck,jis\n", input);
  ASSERT_EQ(run.Output.size(), 400000u * 8);
  // Checks about forty records spread over the file. For record 9973 the first byte F3 becomes 33
  // and the last, 9973 mod 256, stays F5.
  for (int i = 0; i < 400000; i += 9973) {
    const TBytes expected = {static_cast<std::uint8_t>(0x30 + i % 10), 0x41, 0xB1, 1, 2, 3,
                             static_cast<std::uint8_t>(i), 0x0A};
    EXPECT_EQ(TBytes(run.Output.begin() + i * 8, run.Output.begin() + i * 8 + 8), expected) << i;
  }
  EXPECT_EQ(run.Host.Messages, TMessages{SummaryText(400000, 400000)});
}

TEST(ConversionRun, WholeRecordTranslationInBatches) {
  // Whole records through one table are converted a batch at a time: the bytes, the line ends
  // and the progress must be those of one record at a time.
  constexpr int Records = 100003;
  // i * 7 + c is the byte's position in the file, so the input counts through all 256 values again
  // and again, and they fall in changing columns.
  TBytes input;
  for (int i = 0; i < Records; ++i)
    for (int c = 0; c < 7; ++c) input.push_back(static_cast<std::uint8_t>(i * 7 + c));
  const TRun run = Convert("length=7\ncode=CR,LF\nconvert=uppercase-into-lowercase\n1,7,ebca,jis\n", input);
  ASSERT_EQ(run.Output.size(), static_cast<std::size_t>(Records) * 9);
  for (int i = 0; i < Records; ++i) {
    for (int c = 0; c < 7; ++c) {
      // The instruction uppercase-into-lowercase corresponds to option '2', applied after the
      // table: C1 becomes 41 and then 61.
      const std::uint8_t expected = ApplyCaseOption(EbcaTable[input[i * 7 + c]], '2');
      ASSERT_EQ(run.Output[i * 9 + c], expected) << i;
    }
    ASSERT_EQ(run.Output[i * 9 + 7], 0x0D);
    ASSERT_EQ(run.Output[i * 9 + 8], 0x0A);
  }
  // 100003 records give 1000 reports at the full hundreds and one more at the end for the last
  // three records.
  ASSERT_EQ(run.Host.Progress.size(), static_cast<std::size_t>(Records / 100 + 1));
  // Leaves out the final report. Percentages are rounded down: the first is 10000 / 100003 = 0,
  // and the one after record 100000 is still 99.
  for (std::size_t k = 0; k + 1 < run.Host.Progress.size(); ++k)
    ASSERT_EQ(run.Host.Progress[k], static_cast<int>((k + 1) * 100 * 100 / Records)) << k;
  EXPECT_EQ(run.Host.Messages, TMessages{SummaryText(Records, Records)});
}

TEST(ConversionRun, HostLimitsTakeThousandsOfFieldsInAnyOrder) {
  // 5,000 two-byte packed fields given from the last to the first, over a 10,000-byte record.
  std::string instructions = "limits=host\nlength=10000\n";
  // Field n covers columns 2n + 1 and 2n + 2, so the first instruction names columns 9999 and
  // 10000. The output must still follow the order of the columns.
  for (int field = 4999; field >= 0; --field)
    instructions += std::to_string(2 * field + 1) + "," + std::to_string(2 * field + 2) + ",pac,zone\n";
  TBytes record;
  for (int field = 0; field < 5000; ++field) {
    // Each field holds the ones, tens and hundreds digits of its number, in that order, then sign
    // C for even and D for odd. Field 1237 is packed as 73 2D.
    record.push_back(static_cast<std::uint8_t>((field % 10) << 4 | (field / 10 % 10)));
    record.push_back(static_cast<std::uint8_t>((field / 100 % 10) << 4 | (field % 2 == 0 ? 0xC : 0xD)));
  }
  const TRun run = Convert(instructions, record);
  ASSERT_EQ(run.Host.Messages, TMessages{SummaryText(1, 1)});
  // Three digits for each of 5000 fields; without a code line in the instructions no line end is
  // added.
  ASSERT_EQ(run.Output.size(), 15000u);
  for (int field = 0; field < 5000; field += 1237) {
    SCOPED_TRACE(field);
    // The sign moves into the zone of the last digit, 3 for plus and 7 for minus: field 1237 ends
    // in 72, after 37 33.
    const std::uint8_t last = static_cast<std::uint8_t>((field % 2 == 0 ? 0x30 : 0x70) | (field / 100 % 10));
    const TBytes expected = {static_cast<std::uint8_t>(0x30 + field % 10),
                             static_cast<std::uint8_t>(0x30 + field / 10 % 10), last};
    EXPECT_EQ(TBytes(run.Output.begin() + 3 * field, run.Output.begin() + 3 * field + 3), expected);
  }
}

TEST(ConversionRun, FailedChecksReadNoRecordAndLeaveTheOutputEmpty) {
  // Without limits=host a record may have at most 5000 bytes, so 5001 is the first length refused.
  // The specific message comes first, then the general one.
  const TRun run = Convert("length=5001\n", Bytes("abc"));
  EXPECT_EQ(run.Host.Messages,
            (TMessages{"レコード長が5000バイトを超えています。", "変換指示データに誤りがあります。"}));
  EXPECT_TRUE(run.Host.Progress.empty());
  EXPECT_TRUE(run.Output.empty());
  EXPECT_EQ(run.Status, TRunStatus::Failed);
}

TEST(ConversionRun, PackedMessagesDoNotStopTheRun) {
  // In 1A 5C the half byte A is no digit and counts as 0, giving 105; the next record is valid and
  // gives 123. The warning precedes the summary and the run still completes.
  const TRun run = Convert("length=2\n1,2,pac,zone\n", Hex("1A 5C 12 3C"));
  EXPECT_EQ(run.Host.Messages,
            (TMessages{"パック形式の数値桁のデータが不正です。０とみなします。", SummaryText(2, 2)}));
  EXPECT_EQ(run.Output, Bytes("105123"));
  EXPECT_EQ(run.Status, TRunStatus::Completed);
}

// A true flag means that path is given, a false one that it is passed as an empty string.
struct TPathCase {
  const char* Name;
  bool Output, Input, Instructions;
  const char* Message;
};

TEST(ConversionRun, EmptyPathsAreRefusedInOrder) {
  // When several paths are empty only the first is reported, in the order output, input,
  // instructions.
  const TPathCase cases[] = {
      {"AllEmpty", false, false, false, "出力ファイルの名称を指定してください。"},
      {"OutputEmpty", false, true, true, "出力ファイルの名称を指定してください。"},
      {"InputEmpty", true, false, false, "入力ファイルの名称を指定してください。"},
      {"InstructionsEmpty", true, true, false, "変換指示データを記述したファイルの名称を指定してください。"},
  };
  for (const TPathCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    TRecordingHost host;
    const std::string out = dir.Path("out.dat");
    // The input and instruction files are created only when their flag is set, since the unused
    // branch of the conditional isn't evaluated.
    const auto status = RunConversion(c.Output ? out : "", c.Input ? dir.Write("in", "x") : "",
                                      c.Instructions ? dir.Write("i", "length=1\n") : "", host);
    EXPECT_EQ(host.Messages, TMessages{c.Message});
    EXPECT_EQ(status, TRunStatus::Failed);
    // The output path is valid in some rows, and even then a refused run must not create the file.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST(ConversionRun, FilesThatCannotBeOpened) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=1\n");
  const std::string in = dir.Write("in.dat", "abc");
  const std::string out = dir.Path("out.dat");
  std::filesystem::create_directory(dir.Path("folder"));
  struct TCase {
    std::string Output, Input, Instructions, Message;
  } cases[] = {
      {out, in, dir.Path("missing.txt"), "変換指示データがopenできません。"},
      {out, in, dir.Path("folder"), "変換指示データがopenできません。"},
      {out, dir.Path("missing.dat"), inst, "入力ファイルがopenできません。"},
      {out, dir.Path("folder"), inst, "入力ファイルがopenできません。"},
      {dir.Path("no/such/dir/out.dat"), in, inst, "出力ファイルがopenできません。"},
      {dir.Path("folder"), in, inst, "出力ファイルがopenできません。"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message + " " + c.Output + " " + c.Input + " " + c.Instructions);
    TRecordingHost host;
    EXPECT_EQ(RunConversion(c.Output, c.Input, c.Instructions, host), TRunStatus::Failed);
    EXPECT_EQ(host.Messages, TMessages{c.Message});
    // The output has to be opened last: if it were opened before the input or the instructions,
    // their failure would leave an empty out.dat behind.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST(ConversionRun, OutputNamingAFileBeingReadIsRefusedAndTheFileKept) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=3\n");
  const std::string in = dir.Write("in.dat", "abcdef");
  std::filesystem::create_hard_link(in, dir.Path("link.dat"));
  // The same file under three names. The ./ spelling and the hard link differ from the input path
  // as text, so comparing path strings would not find them.
  const std::string sameInput[] = {in, dir.Path("./in.dat"), dir.Path("link.dat")};
  for (const std::string& out : sameInput) {
    TRecordingHost host;
    EXPECT_EQ(RunConversion(out, in, inst, host), TRunStatus::Failed);
    EXPECT_EQ(host.Messages,
              TMessages{"出力ファイルが入力ファイルまたは変換指示データのファイルと同じです。"});
  }
  TRecordingHost host;
  // The instruction file is protected in the same way as the input.
  EXPECT_EQ(RunConversion(inst, in, inst, host), TRunStatus::Failed);
  // Opening a file for writing would normally empty it, so the check must come before the output
  // is opened; the contents show that it does.
  EXPECT_EQ(ReadFile(in), Bytes("abcdef"));
  EXPECT_EQ(ReadFile(inst), Bytes("length=3\n"));
}

TEST(ConversionRun, WriteFailureIsReportedWithoutSummary) {
  TTempDir dir;
  TRecordingHost host;
  // On Linux /dev/full opens normally but each write fails for lack of space. With only six bytes
  // of output, a buffered writer may not meet the error until it flushes or closes.
  const auto status = RunConversion("/dev/full", dir.Write("in.dat", "abcdef"),
                                    dir.Write("inst.txt", "length=3\n"), host);
  EXPECT_EQ(status, TRunStatus::Failed);
  EXPECT_EQ(host.Messages, TMessages{"出力ファイルに書き込めませんでした。"});
  EXPECT_TRUE(host.Progress.empty());
}

TEST(ConversionRun, FirstReadFailureEndsWithoutSummary) {
  // Reading /proc/self/mem at offset 0 fails with an I/O error.
  TTempDir dir;
  TRecordingHost host;
  const std::string out = dir.Path("out.dat");
  const auto status =
      RunConversion(out, "/proc/self/mem", dir.Write("inst.txt", "length=3\n"), host);
  EXPECT_EQ(status, TRunStatus::Failed);
  // A read error must not be taken for the end of the file, which would end in a summary of zero
  // records as for an empty input.
  EXPECT_EQ(host.Messages, TMessages{"入力ファイルが読めなくなりました。"});
  // No progress is reported either, so the run doesn't show 100 percent for records that never
  // reached the file.
  EXPECT_TRUE(host.Progress.empty());
  EXPECT_TRUE(ReadFile(out).empty());
}

TEST(ConversionRun, SecondRunStartsAfresh) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=2\n1,2,ebc,jis\n");
  const std::string in = dir.Write("in.dat", Hex("C1 C2 C3 C4"));
  const std::string out = dir.Path("out.dat");
  TRecordingHost host;
  RunConversion(out, in, inst, host);
  // Replaces the instructions under the same path: records are now one byte long and there are no
  // ranges.
  dir.Write("inst.txt", "length=1\n");
  RunConversion(out, in, inst, host);
  // Both runs report to the same host, so the messages add up. Counts of 2 and then 4 show that
  // the counters and the record length start anew.
  EXPECT_EQ(host.Messages, (TMessages{SummaryText(2, 2), SummaryText(4, 4)}));
  // The second run copies the raw bytes, so the ebc range of the first must be gone, and the
  // output is replaced rather than appended to.
  EXPECT_EQ(ReadFile(out), Hex("C1 C2 C3 C4"));
}

}  // namespace
}  // namespace qorv

namespace qorv {
namespace {

// Counts the entries of this process's descriptor folder on Linux. The folder's own descriptor may
// be included, but it is in both counts and cancels out when they are compared.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(ConversionRun, EveryPathClosesEveryFile) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=2\n");
  const std::string bad = dir.Write("bad.txt", "length=0\n");
  const std::string in = dir.Write("in.dat", "abcd");
  const std::string out = dir.Path("out.dat");
  // Taken after the fixture files are written, so the difference covers only what the runs below
  // leave open.
  const int before = OpenDescriptors();
  TRecordingHost host;
  RunConversion(out, in, inst, host);                          // summary
  RunConversion(out, in, bad, host);                           // checks fail
  RunConversion(out, dir.Path("none"), inst, host);            // input open fails
  RunConversion(dir.Path("x/y"), in, inst, host);              // output open fails
  RunConversion(in, in, inst, host);                           // output is the input
  RunConversion("/dev/full", in, inst, host);                  // write fails
  RunConversion(out, "/proc/self/mem", inst, host);            // read fails
  // Seven runs give eight messages, because the failed checks report the specific error and then
  // the general one. The count also confirms that each run ended in a report.
  EXPECT_EQ(host.Messages.size(), 8u);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace qorv
