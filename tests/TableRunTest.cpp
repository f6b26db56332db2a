// SPDX-License-Identifier: Apache-2.0
// Runs that write a table: the rows of a fixed-length run against its fixed output, the warning
// of a value that cannot be read, maps refused with the output untouched, records after
// descriptor words, the byte order mark, and one thread against two.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "records/RecordLoops.h"
#include "table/RowFormatter.h"
#include "TableOptions.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Hex;
using test::TBytes;
using test::TTempDir;

// Text in EBCDIC, kanji in JIS into Shift_JIS, a packed number with two decimals.
constexpr const char* Instructions = "length=11\n1,4,ebc,jis\n5,8,jisk,sjis\n9,11,pac,string,2\n";
constexpr const char* Map =
    "field,input_start,input_end,output_start,output_end,code,target,decimals\n"
    "NAME,1,4,1,4,ebc,jis,\n"
    "KANJI,5,8,5,8,jisk,sjis,\n"
    "AMOUNT,9,11,9,15,pac,string,2\n";

TTableOptions Options(TTableFormat format, const std::string& map = Map) {
  TTableOptions options;
  options.Format = format;
  std::string error;
  EXPECT_TRUE(ReadTableMap(map, options.Columns, error)) << error;
  return options;
}

struct TTableRunResult {
  TRunStatus Status{};
  std::vector<std::string> Messages;
  std::string Output;
};

TTableRunResult RunTable(const std::string& instructions, const TBytes& input, const TTableOptions& options,
                         TThreads threads = TThreads::Never, const std::string& existing = "") {
  TTempDir dir;
  dir.Write("inst.txt", instructions);
  dir.Write("in.dat", input);
  if (!existing.empty()) dir.Write("out.csv", existing);
  TRunSettings settings;
  settings.Table = &options;
  settings.Loop.Threads = threads;
  // Small blocks: records and rows cross many of them.
  settings.Loop.ChunkBytes = 4096;
  settings.Loop.BlockBytes = 4096;
  test::TPlaceRecordingHost host;
  TRunCounts counts;
  TTableRunResult result;
  result.Status = RunConversion(dir.Path("out.csv"), dir.Path("in.dat"), dir.Path("inst.txt"), host, settings,
                                TRunSlice{}, counts);
  result.Messages = host.Messages;
  const TBytes output = test::ReadFile(dir.Path("out.csv"));
  result.Output.assign(output.begin(), output.end());
  return result;
}

const TBytes TwoRecords = Hex(
    "C1 C2 40 40  30 21 21 21  00 89 0D"   // AB, 亜 and U+3000, -8.90
    "C1 6B C3 40  2F 21 30 21  40 40 40");  // A,C, a pair no code reads and 亜, blank

TEST(TableRun, CsvRowsAndTheWarningOfAnUnreadablePair) {
  const TTableRunResult run = RunTable(Instructions, TwoRecords, Options(TTableFormat::Csv));
  EXPECT_EQ(run.Status, TRunStatus::Completed);
  EXPECT_EQ(run.Output,
            "NAME,KANJI,AMOUNT\r\n"
            "AB,亜,-8.90\r\n"
            "\"A,C\",\xEF\xBF\xBD亜,\r\n");
  ASSERT_EQ(run.Messages.size(), 2u);
  EXPECT_EQ(run.Messages[0],
            "Unicodeにできない文字があります。U+FFFDとみなします。（項目 KANJI） | field record 2 offset 11 "
            "columns 5-8");
  EXPECT_EQ(run.Messages[1], test::SummaryText(2, 2));
}

// A slice of the file: its own rows and head, the warning's record counted from the file's start.
TEST(TableRun, SliceCountsRecordsFromTheFilesStart) {
  TTempDir dir;
  dir.Write("inst.txt", Instructions);
  dir.Write("in.dat", TwoRecords);
  test::TPlaceRecordingHost host;
  TRunSlice slice;
  slice.From = 11;
  TRunCounts counts;
  TTableOptions options = Options(TTableFormat::Csv);
  options.Header = false;
  EXPECT_EQ(RunTableConversion(dir.Path("out.csv"), dir.Path("in.dat"), dir.Path("inst.txt"), host, options, slice,
                               counts),
            TRunStatus::Completed);
  const TBytes output = test::ReadFile(dir.Path("out.csv"));
  EXPECT_EQ(std::string(output.begin(), output.end()), "\"A,C\",\xEF\xBF\xBD亜,\r\n");
  ASSERT_EQ(host.Messages.size(), 2u);
  EXPECT_EQ(host.Messages[0],
            "Unicodeにできない文字があります。U+FFFDとみなします。（項目 KANJI） | field record 2 offset 11 "
            "columns 5-8");
  EXPECT_EQ(counts.RecordsWritten, 1);
}

TEST(TableRun, JsonLinesAndNumbers) {
  TTableOptions options = Options(TTableFormat::JsonLines);
  EXPECT_EQ(RunTable(Instructions, TwoRecords, options).Output,
            "{\"NAME\":\"AB\",\"KANJI\":\"亜\",\"AMOUNT\":\"-8.90\"}\n"
            "{\"NAME\":\"A,C\",\"KANJI\":\"\xEF\xBF\xBD亜\",\"AMOUNT\":null}\n");
  options.JsonNumbers = true;
  options.Trim = TTableTrim::None;
  EXPECT_EQ(RunTable(Instructions, TwoRecords, options).Output,
            "{\"NAME\":\"AB  \",\"KANJI\":\"亜\xE3\x80\x80\",\"AMOUNT\":-8.90}\n"
            "{\"NAME\":\"A,C \",\"KANJI\":\"\xEF\xBF\xBD亜\",\"AMOUNT\":null}\n");
}

TEST(TableRun, ByteOrderMarkAndNoHeader) {
  TTableOptions options = Options(TTableFormat::Tsv);
  options.Encoding = TTableEncoding::Utf8Bom;
  options.Header = false;
  EXPECT_EQ(RunTable(Instructions, TwoRecords, options).Output,
            "\xEF\xBB\xBF" "AB\t亜\t-8.90\r\nA,C\t\xEF\xBF\xBD亜\t\r\n");
  // No record: the head alone.
  options.Header = true;
  EXPECT_EQ(RunTable(Instructions, {}, options).Output, "\xEF\xBB\xBFNAME\tKANJI\tAMOUNT\r\n");
}

// Only the records the selector keeps; the map's column order, not the record's.
TEST(TableRun, SelectedRecordsInTheMapsOrder) {
  const std::string map =
      "field,input_start,input_end,output_start,output_end,code,target,decimals\n"
      "AMOUNT,9,11,9,15,pac,string,2\n"
      "FIRST,1,1,1,1,ebc,jis,\n"
      "SKIPPED,12,12,16,16,copy,,\n";
  const std::string instructions = std::string(Instructions) + "select=2,2,6b\n";
  const TTableRunResult run = RunTable(instructions, TwoRecords, Options(TTableFormat::Csv, map));
  EXPECT_EQ(run.Output, "AMOUNT,FIRST\r\n,A\r\n");
  EXPECT_EQ(run.Messages.back(), test::SummaryText(2, 1));
}

struct TRefusalCase {
  const char* Name;
  const char* Instructions;
  const char* Row;  // the map's second line
  const char* Reason;
};

std::ostream& operator<<(std::ostream& out, const TRefusalCase& c) { return out << c.Name; }

class RefusedMap : public testing::TestWithParam<TRefusalCase> {};

TEST_P(RefusedMap, EndsTheRunBeforeTheOutputIsTouched) {
  const TRefusalCase& c = GetParam();
  const std::string map = std::string("field,input_start,input_end,output_start,output_end,code,target,decimals\n") +
                          "NAME,1,4,1,4,ebc,jis,\n" + c.Row + "\n";
  const TTableRunResult run =
      RunTable(c.Instructions, TwoRecords, Options(TTableFormat::Csv, map), TThreads::Never, "keep me\n");
  EXPECT_EQ(run.Status, TRunStatus::Failed);
  EXPECT_EQ(run.Output, "keep me\n");
  ASSERT_EQ(run.Messages.size(), 1u);
  EXPECT_EQ(run.Messages[0], std::string("フィールド対応表の 3 行目（X）") + c.Reason);
}

constexpr const char* Outside = "の項目が、同じコード区分の変換範囲の中にありません。";
const TRefusalCase RefusalCases[] = {
    {"AcrossTwoLines", Instructions, "X,3,6,3,6,ebc,jis,", Outside},
    {"OtherSourceCode", Instructions, "X,5,8,5,8,euck,sjis,", Outside},
    {"OtherTargetCode", Instructions, "X,5,8,5,8,jisk,euc,", Outside},
    {"CopiedColumns", "length=12\n1,4,ebc,jis\n", "X,5,8,5,8,ebc,jis,", Outside},
    {"PartOfANumber", Instructions, "X,9,10,9,12,pac,string,2", "の数値項目が、変換範囲と一致しません。"},
    {"OutputPastTheRecord", Instructions, "X,9,11,9,16,pac,string,2", "の項目の出力位置が出力レコードの外にあります。"},
    {"OutputBeforeTheRecord", Instructions, "X,1,2,0,1,ebc,jis,", "の項目の出力位置が出力レコードの外にあります。"},
    {"PackedIntoPacked", "length=11\n1,4,ebc,jis\n9,11,pac,pac\n", "X,9,11,5,7,pac,pac,",
     "の項目は変換後がバイナリのデータで、表に書けません。"},
    {"PackedIntoZoned", "length=11\n1,4,ebc,jis\n9,11,pac,zone\n", "X,9,11,5,9,pac,zone,",
     "の項目は変換後がバイナリのデータで、表に書けません。"},
    {"PackedIntoShiftJis", "length=11\n1,4,ebc,jis\n9,11,pac,sjis\n", "X,9,11,5,7,pac,sjis,",
     "の項目は変換後がバイナリのデータで、表に書けません。"},
};

INSTANTIATE_TEST_SUITE_P(Rows, RefusedMap, testing::ValuesIn(RefusalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A record after descriptor words whose fields widen past what a descriptor holds is refused
// before the output is touched: the rows are cut from the records by their descriptors.
TEST(TableRun, VariableRecordsTooLongForTheirDescriptor) {
  // A line end lets the run write such records; a table does not use it.
  std::string instructions = "limits=host\nformat=rdw\ncode=LF\nlength=32760\n";
  // 4,000 fields of 8 bytes, each written as 20 characters: 80,000 bytes.
  for (int column = 1; column <= 32000; column += 8)
    instructions += std::to_string(column) + "," + std::to_string(column + 7) + ",bin,string\n";
  const std::string map = "field,input_start,input_end,output_start,output_end,code,target,decimals\n"
                          "B,1,8,1,20,bin,string,0\n";
  const TTableRunResult run =
      RunTable(instructions, {0, 5, 0, 0, 1}, Options(TTableFormat::Csv, map), TThreads::Never, "keep me\n");
  EXPECT_EQ(run.Status, TRunStatus::Failed);
  EXPECT_EQ(run.Output, "keep me\n");
  EXPECT_EQ(run.Messages, std::vector<std::string>{"出力レコードが65535バイトを超えることがあり、表に書けません。"});
}

// Records after descriptor words: a field past a short record's end is null, a number the record
// cuts is null, a text field the record ends inside holds its bytes.
TEST(TableRun, VariableLengthRecords) {
  const auto rdw = [](const std::string& hex) {
    TBytes data = Hex(hex);
    TBytes framed{0, static_cast<std::uint8_t>(data.size() + 4), 0, 0};
    framed.insert(framed.end(), data.begin(), data.end());
    return framed;
  };
  TBytes input;
  for (const char* record : {"C1 C2 40 40 30 21 21 21 00 89 0D", "C1 C2 C3 C4 30 21", "C1 C2", ""}) {
    const TBytes framed = rdw(record);
    input.insert(input.end(), framed.begin(), framed.end());
  }
  const std::string expected =
      "{\"NAME\":\"AB\",\"KANJI\":\"亜\",\"AMOUNT\":\"-8.90\"}\n"
      "{\"NAME\":\"ABCD\",\"KANJI\":\"亜\",\"AMOUNT\":null}\n"
      "{\"NAME\":\"AB\",\"KANJI\":null,\"AMOUNT\":null}\n"
      "{\"NAME\":null,\"KANJI\":null,\"AMOUNT\":null}\n";
  const TTableRunResult run =
      RunTable(std::string("format=rdw\ncode=CR,LF\n") + Instructions, input, Options(TTableFormat::JsonLines));
  EXPECT_EQ(run.Output, expected);
  EXPECT_EQ(run.Status, TRunStatus::Completed);
  // The same records in one block after a block descriptor word.
  TBytes block{static_cast<std::uint8_t>((input.size() + 4) >> 8), static_cast<std::uint8_t>(input.size() + 4), 0, 0};
  block.insert(block.end(), input.begin(), input.end());
  EXPECT_EQ(RunTable(std::string("format=bdw\n") + Instructions, block, Options(TTableFormat::JsonLines)).Output,
            expected);
}

// A slice of a variable-length file starts at a descriptor the plan found: its own rows, and a
// plan of such a file places no slice in the output, as each writes rows of its own length.
TEST(TableRun, SliceOfVariableLengthRecordsAtADescriptor) {
  TTempDir dir;
  dir.Write("inst.txt", std::string("format=rdw\ncode=CR,LF\n") + Instructions);
  // Two records of 11 bytes after their RDWs: the second starts at byte 15.
  dir.Write("in.dat", Hex("00 0F 00 00 C1 C2 40 40 30 21 21 21 00 89 0D"
                          "00 0F 00 00 C1 C3 40 40 30 21 21 21 00 12 3C"));
  TTableOptions options = Options(TTableFormat::Csv);
  options.Header = false;
  test::TPlaceRecordingHost host;
  TRunCounts counts;
  EXPECT_EQ(RunTableConversion(dir.Path("out.csv"), dir.Path("in.dat"), dir.Path("inst.txt"), host, options,
                               TRunSlice{15, -1, -1}, counts),
            TRunStatus::Completed);
  const TBytes output = test::ReadFile(dir.Path("out.csv"));
  EXPECT_EQ(std::string(output.begin(), output.end()), "AC,亜,1.23\r\n");
  EXPECT_EQ(counts.RecordsRead, 1);
  std::vector<TSlicePlan> slices;
  ASSERT_EQ(PlanTableSlices(dir.Path("plan.csv"), dir.Path("in.dat"), dir.Path("inst.txt"), host, options, 15,
                            slices),
            TRunStatus::Completed);
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ((std::vector<std::int64_t>{slices[1].From, slices[1].To, slices[1].Records, slices[1].OutputAt}),
            (std::vector<std::int64_t>{15, 30, 1, -1}));
  EXPECT_EQ(slices[0].OutputAt, -1);
}

// Records after descriptor words of up to 9,000 bytes, many longer than a block of 4,096: one
// thread and two write the same rows, one per record, each holding the bytes its record has.
TEST(TableRun, LongVariableRecordsAcrossBlocks) {
  std::mt19937 random(9000);
  TBytes input;
  std::string expected = "{\"A\":\"X\",\"B\":null}\n";
  input.insert(input.end(), {0, 5, 0, 0, 0xE7});  // a record of one byte
  for (int record = 0; record < 300; ++record) {
    const std::size_t length = 4 + random() % 8997;
    input.push_back(static_cast<std::uint8_t>((length + 4) >> 8));
    input.push_back(static_cast<std::uint8_t>(length + 4));
    input.insert(input.end(), {0, 0});
    std::string a, b;
    for (std::size_t i = 0; i < length; ++i) {
      const int letter = static_cast<int>(random() % 9);
      input.push_back(static_cast<std::uint8_t>(0xC1 + letter));  // EBCDIC A to I
      (i < 4 ? a : b) += static_cast<char>('A' + letter);
    }
    expected += "{\"A\":\"" + a + "\",\"B\":" + (b.empty() ? std::string("null") : "\"" + b + "\"") + "}\n";
  }
  const std::string map =
      "field,input_start,input_end,output_start,output_end,code,target,decimals\n"
      "A,1,4,1,4,ebc,jis,\n"
      "B,5,9000,5,9000,ebc,jis,\n";
  const std::string instructions = "format=rdw\nlimits=host\nlength=9000\n1,4,ebc,jis\n5,9000,ebc,jis\n";
  const TTableOptions options = Options(TTableFormat::JsonLines, map);
  const TTableRunResult one = RunTable(instructions, input, options, TThreads::Never);
  const TTableRunResult two = RunTable(instructions, input, options, TThreads::Always);
  EXPECT_EQ(one.Status, TRunStatus::Completed);
  EXPECT_EQ(one.Output, expected);
  EXPECT_EQ(two.Output, expected);
  EXPECT_EQ(one.Messages, two.Messages);
}

// Many records across many blocks: the rows are those of the fixed output, record by record,
// the same bytes and messages on one thread and on two.
TEST(TableRun, OneThreadAndTwoWriteTheRowsOfTheFixedOutput) {
  std::mt19937 random(34);
  TBytes input;
  const std::uint8_t text[] = {0xC1, 0xC2, 0x40, 0x6B, 0x7F, 0x81, 0xF1};
  for (int record = 0; record < 3000; ++record) {
    for (int i = 0; i < 4; ++i) input.push_back(text[random() % sizeof text]);
    for (int i = 0; i < 2; ++i) {
      input.push_back(static_cast<std::uint8_t>(0x21 + random() % 0x5E));
      input.push_back(static_cast<std::uint8_t>(0x21 + random() % 0x5E));
    }
    input.push_back(static_cast<std::uint8_t>(random() % 10 * 16 + random() % 10));
    input.push_back(static_cast<std::uint8_t>(random() % 10 * 16 + random() % 10));
    input.push_back(static_cast<std::uint8_t>(random() % 10 * 16 + (random() % 2 != 0 ? 0x0C : 0x0D)));
  }
  const TTableOptions options = Options(TTableFormat::Csv);
  const TTableRunResult one = RunTable(Instructions, input, options, TThreads::Never);
  const TTableRunResult two = RunTable(Instructions, input, options, TThreads::Always);
  EXPECT_EQ(one.Output, two.Output);
  EXPECT_EQ(one.Messages, two.Messages);
  EXPECT_GT(one.Messages.size(), 100u);  // pairs that no code reads

  // The fixed output, formatted record by record.
  const test::TRun fixed = test::Convert(Instructions, input);
  ASSERT_EQ(fixed.Output.size(), 3000u * 15);
  std::vector<TTableField> fields(3);
  fields[0] = {0, 4, TFieldForm::Jis, {}};
  fields[1] = {4, 4, TFieldForm::Sjis, {}};
  fields[2] = {8, 7, TFieldForm::Number, {}};
  const TRowFormatter formatter(options, fields, {"NAME", "KANJI", "AMOUNT"});
  std::string expected = formatter.Head();
  std::vector<std::uint8_t> row(formatter.MostRowBytes());
  std::vector<std::uint32_t> faulty;
  for (std::size_t record = 0; record < 3000; ++record) {
    const std::size_t length = formatter.Row(fixed.Output.data() + record * 15, 15, row.data(), faulty);
    expected.append(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(length));
  }
  EXPECT_EQ(one.Output, expected);
}

}  // namespace
}  // namespace qorv
