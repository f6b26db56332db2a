// SPDX-License-Identifier: Apache-2.0
// From copybook to converted file: the generator in samples/ writes copybooks with records packed
// by its own rules, qorv-copybook writes the instruction file and the field map, qorv-convert
// converts the records, and every field of every record is read back through the map and compared
// with the value the generator wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace qorv {
namespace {

using test::RunCommand;
using test::TTempDir;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

struct TMapRow {
  long OutputStart = 0;
  long OutputEnd = 0;
  std::string Code;
  int Decimals = 0;
};

// A number written as digits with a sign character before or after them and, when `decimals` is
// above 0, a point before the last `decimals` digits; given back without its sign character, point
// and leading zeros: "-00123.45" with 2 decimals gives "-12345". Empty when the text is no such
// number.
std::string Canonical(std::string text, int decimals) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.erase(0, 1);
  } else if (!text.empty() && (text.back() == '-' || text.back() == '+')) {
    negative = text.back() == '-';
    text.pop_back();
  }
  if (decimals > 0) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 != static_cast<std::size_t>(decimals))
      return "";
    text.erase(point, 1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "";
  text.erase(0, std::min(text.find_first_not_of('0'), text.size()));
  if (text.empty()) return "0";
  return negative ? "-" + text : text;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (const unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

void CheckCase(const TTempDir& dir, const std::string& name) {
  SCOPED_TRACE(name);
  const std::string folder = dir.Path(name) + "/";
  std::vector<std::string> arguments = Lines(folder + "options.txt");
  for (const std::string& a : {std::string("-o"), folder + "inst.txt", std::string("--map"),
                               folder + "map.csv", folder + "copybook.cpy"})
    arguments.push_back(a);
  const test::TCommandResult made = RunCommand(dir, QORV_COPYBOOK, arguments);
  ASSERT_EQ(made.Status, 0) << made.Stderr;
  const test::TCommandResult converted =
      RunCommand(dir, QORV_CONVERT, {folder + "inst.txt", folder + "data.dat", folder + "out.dat"});
  ASSERT_EQ(converted.Status, 0) << converted.Stderr;
  EXPECT_EQ(std::count(converted.Stderr.begin(), converted.Stderr.end(), '\n'), 1) << converted.Stderr;

  std::map<std::string, TMapRow> map;
  const std::vector<std::string> mapLines = Lines(folder + "map.csv");
  ASSERT_FALSE(mapLines.empty());
  EXPECT_EQ(mapLines[0], "field,input_start,input_end,output_start,output_end,code,target,decimals");
  for (std::size_t i = 1; i < mapLines.size(); ++i) {
    const std::vector<std::string> f = Split(mapLines[i]);
    ASSERT_EQ(f.size(), 8u) << mapLines[i];
    map[f[0]] = {std::stol(f[3]), std::stol(f[4]), f[5], f[7].empty() ? 0 : std::stoi(f[7])};
  }

  const std::vector<std::string> expected = Lines(folder + "expected.csv");
  int records = 0;
  for (std::size_t i = 1; i < expected.size(); ++i) records = std::max(records, std::stoi(Split(expected[i])[0]));
  const test::TBytes outputBytes = test::ReadFile(folder + "out.dat");
  const std::string output(outputBytes.begin(), outputBytes.end());
  ASSERT_GT(records, 0);
  ASSERT_EQ(output.size() % records, 0u);
  const std::size_t recordLength = output.size() / records;

  std::set<std::string> fieldsSeen;
  for (std::size_t i = 1; i < expected.size(); ++i) {
    const std::vector<std::string> row = Split(expected[i]);
    ASSERT_EQ(row.size(), 4u) << expected[i];
    const std::size_t record = std::stoul(row[0]) - 1;
    const std::string& field = row[1];
    SCOPED_TRACE(row[0] + " " + field);
    if (field == "(line end)") {
      const std::size_t size = row[3].size() / 2;
      EXPECT_EQ(Hex(output.substr((record + 1) * recordLength - size, size)), row[3]);
      continue;
    }
    fieldsSeen.insert(field);
    const auto found = map.find(field);
    ASSERT_NE(found, map.end()) << "not in the map";
    const TMapRow& place = found->second;
    ASSERT_LE(static_cast<std::size_t>(place.OutputEnd), recordLength);
    const std::string value = output.substr(record * recordLength + place.OutputStart - 1,
                                            place.OutputEnd - place.OutputStart + 1);
    if (row[2] == "bytes") {
      EXPECT_EQ(Hex(value), row[3]);
    } else {
      // A number converted as text (a separate sign) has its decimals in the map, not a point.
      const bool text = place.Code != "zon" && place.Code != "uzon" && place.Code != "spac" && place.Code != "upac" &&
                        place.Code != "bin" && place.Code != "ubin";
      EXPECT_EQ(Canonical(value, text ? 0 : place.Decimals), Canonical(row[3], 0)) << value;
    }
  }
  std::set<std::string> fieldsMapped;
  for (const auto& [field, place] : map) fieldsMapped.insert(field);
  EXPECT_EQ(fieldsMapped, fieldsSeen);
}

TEST(CopybookEndToEnd, EveryFieldReadsBackThroughTheMap) {
  TTempDir dir;
  const test::TCommandResult generated = RunCommand(
      dir, "python3", {std::string(QORV_SAMPLES) + "/make-copybook-sample.py", "--cases", dir.Path("")});
  ASSERT_EQ(generated.Status, 0) << generated.Stderr;
  for (const char* name : {"customer", "kinds", "tables", "sync", "wide"}) CheckCase(dir, name);
}

// What qorv-copybook writes describes the record both ways: the converted records go back to the
// host as the bytes they came from, unsigned fields with their sign F, signed ones as the
// generator packed them. (The case "kinds" holds bytes no PC record can carry back: blank binary
// fields, text outside the code page, floating-point items.)
TEST(CopybookEndToEnd, ConvertedRecordsGoBackToTheHostByteForByte) {
  TTempDir dir;
  const test::TCommandResult generated = RunCommand(
      dir, "python3", {std::string(QORV_SAMPLES) + "/make-copybook-sample.py", "--cases", dir.Path("")});
  ASSERT_EQ(generated.Status, 0) << generated.Stderr;
  for (const char* name : {"customer", "tables", "sync", "wide"}) {
    SCOPED_TRACE(name);
    const std::string folder = dir.Path(name) + "/";
    std::vector<std::string> arguments = Lines(folder + "options.txt");
    for (const std::string& a : {std::string("-o"), folder + "inst.txt", folder + "copybook.cpy"}) arguments.push_back(a);
    ASSERT_EQ(RunCommand(dir, QORV_COPYBOOK, arguments).Status, 0);
    ASSERT_EQ(RunCommand(dir, QORV_CONVERT, {folder + "inst.txt", folder + "data.dat", folder + "pc.dat"}).Status, 0);
    const test::TCommandResult back =
        RunCommand(dir, QORV_CONVERT, {"--to-host", folder + "inst.txt", folder + "pc.dat", folder + "host.dat"});
    ASSERT_EQ(back.Status, 0) << back.Stderr;
    EXPECT_EQ(test::ReadFile(folder + "host.dat"), test::ReadFile(folder + "data.dat"));
  }
}

// A packed field of a copybook never comes out as another number without a word: IBM's sign B
// is minus, and a digit in the sign place of S9(3)V99 (12 34 57) or 9(3) (12 37) is an invalid
// sign, taken as positive with a message and a report row, not an unsigned 1234.57; --strict fails.
TEST(CopybookEndToEnd, PackedFieldsKeepIbmsSignsAndDigits) {
  TTempDir dir;
  const std::string copybook =
      dir.Write("rec.cpy", "       01  REC.\n           05  AMOUNT  PIC S9(3)V99 COMP-3.\n"
                           "           05  COUNT   PIC 9(3) COMP-3.\n");
  const test::TCommandResult made = RunCommand(dir, QORV_COPYBOOK, {"--line-end", "lf", "-o", dir.Path("inst.txt"), copybook});
  ASSERT_EQ(made.Status, 0) << made.Stderr;
  EXPECT_EQ(test::ReadFile(dir.Path("inst.txt")), test::Bytes("length=5\ncode=LF\n1,3,spac,string,2\n4,5,upac,string\n"));

  struct TRecordCase {
    const char* Name;
    const char* Record;
    const char* Text;
    int Messages;  // sign messages
  };
  const TRecordCase cases[] = {
      {"PlusAndUnsigned", "12 34 5C 12 3F", "0123.450123\n", 0},
      {"SignBIsMinus", "12 34 5B 12 3C", "-123.450123\n", 0},
      {"DigitSignsAreInvalid", "12 34 57 12 37", "0123.450123\n", 2},
      {"MinusIntoUnsigned", "00 00 1D 45 6D", "-000.010456\n", 1},
  };
  for (const TRecordCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string in = dir.Write("in.dat", test::Hex(c.Record));
    const test::TCommandResult strict = RunCommand(
        dir, QORV_CONVERT, {"--strict", "--report", dir.Path("report.csv"), dir.Path("inst.txt"), in, dir.Path("out.txt")});
    EXPECT_EQ(strict.Status, c.Messages > 0 ? 1 : 0) << strict.Stderr;
    EXPECT_EQ(test::ReadFile(dir.Path("out.txt")), test::Bytes(c.Text));
    const test::TBytes report = test::ReadFile(dir.Path("report.csv"));
    const std::string rows(report.begin(), report.end());
    const std::string sign = "サイン桁の符号が不正です。正とみなします。";
    int found = 0;
    for (std::size_t at = rows.find(sign); at != std::string::npos; at = rows.find(sign, at + 1)) ++found;
    EXPECT_EQ(found, c.Messages) << rows;
  }
}

// The wide case needs the "limits=host" line, which qorv-copybook writes first, with its note.
TEST(CopybookEndToEnd, WideRecordIsWrittenWithHostLimits) {
  TTempDir dir;
  const test::TCommandResult generated = RunCommand(
      dir, "python3", {std::string(QORV_SAMPLES) + "/make-copybook-sample.py", "--cases", dir.Path("")});
  ASSERT_EQ(generated.Status, 0) << generated.Stderr;
  const std::string copybook = dir.Path("wide/copybook.cpy");
  const test::TCommandResult host = RunCommand(dir, QORV_COPYBOOK, {copybook});
  EXPECT_EQ(host.Status, 0);
  EXPECT_EQ(host.Stdout.substr(0, 40), "limits=host\nlength=6800\ncode=CR,LF\n1,30,");
  EXPECT_EQ(std::count(host.Stdout.begin(), host.Stdout.end(), '\n'), 603);
  EXPECT_EQ(host.Stderr,
            "レコード長 6800 バイトが5000バイトを超えるうえ、変換行が 600 行で99行を超えるため、"
            "変換指示データの先頭に limits=host の行を書きました（99行・5000バイトまでの変換指示データだけを"
            "作るには --limits spec を指定します）。\n"
            "レコード長 6800 バイト、変換行 600 行の変換指示データを作成しました。\n");

  const test::TCommandResult spec = RunCommand(dir, QORV_COPYBOOK, {"--limits=spec", copybook});
  EXPECT_EQ(spec.Status, 1);
  EXPECT_EQ(spec.Stdout, "");
  EXPECT_EQ(spec.Stderr,
            "レコード長 6800 バイトが5000バイトを超えています。\n変換指示データを作成できませんでした。\n");
}

}  // namespace
}  // namespace qorv
