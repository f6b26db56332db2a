// SPDX-License-Identifier: Apache-2.0
// qorv-convert --table end to end: the command lines it refuses, a run with its warning in the
// report and under --strict, and a refused map with the output untouched.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace qorv {
namespace {

using test::Hex;
using test::TTempDir;

// Runs the converter with table options over two eleven-byte records and compares the exit status,
// the messages and the exact table text. TFiles writes the instructions, map and input into its
// own temporary folder; each test puts its options before those paths and reads the output back.
// Wrong option combinations come as rows of WrongCases, which expect status 2 and no output file.
// The other tests cover formats, encodings and a map that does not fit the instructions.
constexpr const char* Instructions = "length=11\n1,4,ebc,jis\n5,8,jisk,sjis\n9,11,pac,string,2\n";
constexpr const char* Map =
    "field,input_start,input_end,output_start,output_end,code,target,decimals\n"
    "NAME,1,4,1,4,ebc,jis,\n"
    "KANJI,5,8,5,8,jisk,sjis,\n"
    "AMOUNT,9,11,9,15,pac,string,2\n";
// The first record reads AB, 亜 with an ideographic space, and -8.90 from 00 89 0D with two
// decimals. The second holds a comma in its name, a kanji code 2F 21 without a Unicode character,
// and a blank amount.
constexpr const char* Records = "C1 C2 40 40 30 21 21 21 00 89 0D  C1 6B C3 40 2F 21 30 21 40 40 40";

struct TFiles {
  // Must stay the first member: members are initialised in declaration order, and the ones below
  // use this folder.
  TTempDir Dir;
  std::string Inst = Dir.Write("inst.txt", Instructions);
  // The qualified name reaches the constant, since inside this struct a plain Map is the member
  // being initialised.
  std::string Map = Dir.Write("map.csv", qorv::Map);
  std::string Input = Dir.Write("in.dat", Hex(Records));
  // Only a path; nothing is created here, which lets a test tell whether a run made the file.
  std::string Output = Dir.Path("out.csv");

  test::TCommandResult Run(std::vector<std::string> arguments) const {
    return test::RunCommand(Dir, QORV_CONVERT, arguments);
  }
  std::string Written() const {
    const test::TBytes bytes = test::ReadFile(Output);
    return std::string(bytes.begin(), bytes.end());
  }
};

struct TWrongCase {
  const char* Name;
  std::vector<std::string> Options;
};

std::ostream& operator<<(std::ostream& out, const TWrongCase& c) { return out << c.Name; }

class CliTableWrong : public testing::TestWithParam<TWrongCase> {};

TEST_P(CliTableWrong, IsAWrongCommandLine) {
  const TFiles files;
  std::vector<std::string> arguments = GetParam().Options;
  for (std::string& argument : arguments)
    if (argument == "MAP") argument = files.Map;
  arguments.insert(arguments.end(), {files.Inst, files.Input, files.Output});
  const test::TCommandResult result = files.Run(arguments);
  EXPECT_EQ(result.Status, 2) << result.Stderr;
  EXPECT_FALSE(std::filesystem::exists(files.Output));
}

const TWrongCase WrongCases[] = {
    {"TableWithoutMap", {"--table", "csv"}},
    {"UnknownFormat", {"--table", "xml", "--map", "MAP"}},
    {"JsonLinesInShiftJis", {"--table", "jsonl", "--map", "MAP", "--encoding", "sjis"}},
    {"JsonLinesWithByteOrderMark", {"--table", "jsonl", "--map", "MAP", "--encoding", "utf-8-bom"}},
    {"JsonNumbersInCsv", {"--table", "csv", "--map", "MAP", "--json-numbers", "number"}},
    {"UnknownTrim", {"--table", "csv", "--map", "MAP", "--trim", "left"}},
    {"TrimWithoutTable", {"--trim", "both"}},
    {"NoHeaderWithoutTable", {"--no-header"}},
    {"TableOfACheck", {"--table", "csv", "--map", "MAP", "--check"}},
    {"TableSliceAtAnOffset", {"--table", "csv", "--map", "MAP", "--slice", "0:", "--output-at", "0"}},
    {"MapThatIsNoMap", {"--table", "csv", "--map", "/dev/null"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, CliTableWrong, testing::ValuesIn(WrongCases),
                         [](const auto& info) { return std::string(info.param.Name); });

constexpr const char* Warning = "Unicodeにできない文字があります。U+FFFDとみなします。（項目 KANJI）";

TEST(CliTable, WarningInTheReportAndUnderStrict) {
  const TFiles files;
  const std::string report = files.Dir.Path("report.csv");
  const test::TCommandResult run =
      files.Run({"--table", "csv", "--map", files.Map, "--report", report, files.Inst, files.Input, files.Output});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Stderr, std::string(Warning) + "\n入力レコードは 2件，出力レコードは 2件でした。\n");
  EXPECT_EQ(files.Written(), "NAME,KANJI,AMOUNT\r\nAB,亜,-8.90\r\n\"A,C\",\xEF\xBF\xBD亜,\r\n");
  const test::TBytes rows = test::ReadFile(report);
  EXPECT_NE(std::string(rows.begin(), rows.end()).find(std::string("field,,2,11,5-8,KANJI,jisk,,") + Warning),
            std::string::npos);
  // The same warning now gives status 1, yet the table is written in full and replaces the CSV.
  // The name A,C needs no quotes here because the separator is a tab.
  EXPECT_EQ(files.Run({"--strict", "--table", "tsv", "--map", files.Map, files.Inst, files.Input, files.Output}).Status,
            1);
  EXPECT_EQ(files.Written(), "NAME\tKANJI\tAMOUNT\r\nAB\t亜\t-8.90\r\nA,C\t\xEF\xBF\xBD亜\t\r\n");
}

TEST(CliTable, EncodingsAndJsonLines) {
  const TFiles files;
  EXPECT_EQ(files.Run({"--table", "csv", "--map", files.Map, "--encoding", "sjis", "--no-header", "--trim", "none",
                       files.Inst, files.Input, files.Output})
                .Status,
            0);
  // Without trimming, the blanks and the ideographic space 81 40 stay. Shift_JIS has no U+FFFD, so
  // the character that cannot be converted becomes a question mark.
  EXPECT_EQ(files.Written(), "AB  ,\x88\x9f\x81\x40,-8.90\r\n\"A,C \",?\x88\x9f,\r\n");
  EXPECT_EQ(files.Run({"--table", "jsonl", "--encoding", "utf-8", "--json-numbers", "number", "--map", files.Map,
                       files.Inst, files.Input, files.Output})
                .Status,
            0);
  // The blank amount becomes null, while -8.90 keeps its last zero as an unquoted number.
  EXPECT_EQ(files.Written(),
            "{\"NAME\":\"AB\",\"KANJI\":\"亜\",\"AMOUNT\":-8.90}\n"
            "{\"NAME\":\"A,C\",\"KANJI\":\"\xEF\xBF\xBD亜\",\"AMOUNT\":null}\n");
}

TEST(CliTable, RefusedMapLeavesTheOutputAsItWas) {
  const TFiles files;
  files.Dir.Write("out.csv", "keep me\n");
  // The added line is the fifth of the map, counting the header. It asks for columns 9 to 10, but
  // the instructions convert 9 to 11 as one number, so no range matches it.
  const std::string map = files.Dir.Write(
      "bad.csv", std::string(Map) + "PART,9,10,9,12,pac,string,2\n");
  const test::TCommandResult run = files.Run({"--table", "csv", "--map", map, files.Inst, files.Input, files.Output});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Stderr, "フィールド対応表の 5 行目（PART）の数値項目が、変換範囲と一致しません。\n");
  EXPECT_EQ(files.Written(), "keep me\n");
}

}  // namespace
}  // namespace qorv
