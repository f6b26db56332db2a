// SPDX-License-Identifier: Apache-2.0
// The manual page of the instruction file against the engine: its code tables, its table of
// packed fields and its worked examples are what a run really does.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fields/CodeTables.h"
#include "fields/IbmHostGrids.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Hex;
using test::HexString;
using test::TBytes;

const std::string PagePath = QORV_MAN_SOURCE "/qorv-instructions.5.in";

// A line of roff as a reader sees it: no font changes, no escaped hyphens.
std::string PlainText(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      const char next = line[i + 1];
      if (next == '-') text += '-';
      if (next == 'e') text += '\\';
      i += next == 'f' ? 2 : 1;  // \fB, \fI, \fP, \fR
      continue;
    }
    text += line[i];
  }
  return text;
}

// The lines of the preformatted block (.EX) or the data rows of the table (.TS) that follow the
// comment `.\" test: NAME` in the page.
std::vector<std::string> MarkedBlock(const std::string& name) {
  std::ifstream page(PagePath);
  std::string line;
  while (std::getline(page, line) && line != ".\\\" test: " + name) {
  }
  std::vector<std::string> block;
  if (!page) {
    ADD_FAILURE() << "no block \"" << name << "\" in " << PagePath;
    return block;
  }
  bool inside = false;
  bool table = false;
  while (std::getline(page, line)) {
    if (!inside) {
      inside = line == ".EX" || line == ".TS";
      table = line == ".TS";
      continue;
    }
    if (line == ".EE" || line == ".TE") break;
    if (table && !line.empty() && line.back() == '.' && block.empty()) continue;  // format line
    block.push_back(PlainText(line));
  }
  return block;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::stringstream stream(text);
  std::string field;
  while (std::getline(stream, field, separator)) fields.push_back(field);
  return fields;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::stringstream stream(text);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// A grid of the page: a header line, then rows "4x  20 -- 5B ..." of 16 cells.
TCodeGrid PageGrid(const std::string& name) {
  TCodeGrid grid{};
  grid.fill(-2);  // no cell read yet
  const auto block = MarkedBlock(name);
  EXPECT_EQ(block.size(), 13u) << name;
  for (std::size_t r = 1; r < block.size(); ++r) {
    const auto words = Words(block[r]);
    EXPECT_EQ(words.size(), 17u) << block[r];
    if (words.size() != 17) continue;
    const int row = std::stoi(words[0].substr(0, 1), nullptr, 16) - GridFirstRow;
    for (int column = 0; column < 16; ++column) {
      const std::string& cell = words[column + 1];
      grid[row * 16 + column] = cell == "--" ? None : std::stoi(cell, nullptr, 16);
    }
  }
  return grid;
}

// Names each cell in which the page and the engine differ.
void ExpectSameGrid(const TCodeGrid& page, const TCodeGrid& engine, const char* name) {
  for (int i = 0; i < 12 * 16; ++i)
    EXPECT_EQ(page[i], engine[i]) << name << ": the cell of EBCDIC " << std::hex << std::uppercase
                                  << (i + GridFirstRow * 16);
}

// Rows 4x to Fx of a 16 x 16 grid (no byte below 0x40 gives anything but a space).
TCodeGrid UpperRows(const std::array<int, 256>& grid) {
  TCodeGrid rows{};
  for (int i = 0; i < 12 * 16; ++i) rows[i] = grid[GridFirstRow * 16 + i];
  return rows;
}

TEST(ManPage, IbmSingleByteTablesAreTheEngines) {
  for (int byte = 0; byte < GridFirstRow * 16; ++byte) {
    EXPECT_EQ(Ibm930SingleByteGrid[byte], None) << byte;
    EXPECT_EQ(Ibm939SingleByteGrid[byte], None) << byte;
  }
  ExpectSameGrid(PageGrid("grid ibm930"), UpperRows(Ibm930SingleByteGrid), "ibm930");
  ExpectSameGrid(PageGrid("grid ibm939"), UpperRows(Ibm939SingleByteGrid), "ibm939");
}

TEST(ManPage, CodeTablesAreTheEngines) {
  ExpectSameGrid(PageGrid("grid ebc"), EbcGrid, "ebc");
  ExpectSameGrid(PageGrid("grid ebck"), EbckGrid, "ebck");

  // "ebca" is shown as the cells in which it differs from "ebc".
  TCodeGrid ebca = EbcGrid;
  const auto differences = MarkedBlock("grid ebca differences");
  ASSERT_EQ(differences.size(), 6u);  // a header and five cells
  for (std::size_t r = 1; r < differences.size(); ++r) {
    const auto words = Words(differences[r]);
    ASSERT_EQ(words.size(), 3u) << differences[r];
    const int ebcdic = std::stoi(words[0], nullptr, 16);
    EXPECT_EQ(GridCell(EbcGrid, ebcdic), std::stoi(words[1], nullptr, 16)) << differences[r];
    ebca[(ebcdic >> 4) * 16 - GridFirstRow * 16 + (ebcdic & 0x0F)] = std::stoi(words[2], nullptr, 16);
  }
  ExpectSameGrid(ebca, EbcaGrid, "ebca");
}

// An output cell of the packed table: text, "(N spaces)", or bytes followed by "(hex)".
TBytes PageOutput(const std::string& cell) {
  const std::string hexMark = " (hex)";
  if (cell.size() > hexMark.size() && cell.ends_with(hexMark))
    return Hex(cell.substr(0, cell.size() - hexMark.size()));
  if (cell.starts_with("(") && cell.ends_with(" spaces)"))
    return TBytes(static_cast<std::size_t>(std::stoi(cell.substr(1))), 0x20);
  return TBytes(cell.begin(), cell.end());
}

// The rows of a table of number fields: field, source or target, decimals, output, messages (or
// `columns` of them).
std::vector<std::vector<std::string>> NumberRows(const std::string& name, std::size_t columns = 5) {
  const auto rows = MarkedBlock(name);
  std::vector<std::vector<std::string>> fields;
  if (rows.size() < 3 || rows[1] != "_") {  // a header and the rule under it, then rows
    ADD_FAILURE() << "no rows in " << name;
    return fields;
  }
  for (std::size_t r = 2; r < rows.size(); ++r) {
    fields.push_back(Split(rows[r], '\t'));
    fields.back().resize(columns);
  }
  return fields;
}

// One field converted alone, against the output and the messages a row of the page names.
void ExpectConvertsAsRow(const std::vector<std::string>& row, const std::string& source,
                         const std::string& target) {
  SCOPED_TRACE(row[0] + " " + source + " into " + target + ", decimals " + row[2]);
  const TBytes field = Hex(row[0]);
  const std::string length = std::to_string(field.size());
  const auto run = test::Convert(
      "length=" + length + "\n1," + length + "," + source + "," + target + "," + row[2] + "\n", field);
  EXPECT_EQ(HexString(run.Output), HexString(PageOutput(row[3])));
  std::vector<std::string> messages;
  for (const std::string& name : Split(row[4], ',')) {
    const std::string words = Trimmed(name);
    if (words == "sign") messages.push_back("サイン桁の符号が不正です。正とみなします。");
    else if (words == "digit") messages.push_back("パック形式の数値桁のデータが不正です。０とみなします。");
    else if (words == "zoned digit") messages.push_back("ゾーン形式の数値桁のデータが不正です。０とみなします。");
    else if (!words.empty()) ADD_FAILURE() << "unknown message name: " << words;
  }
  messages.push_back("入力レコードは 1件，出力レコードは 1件でした。");
  EXPECT_EQ(run.Host.Messages, messages);
}

TEST(ManPage, PackedExamplesConvertAsShown) {
  for (const auto& row : NumberRows("packed examples")) ExpectConvertsAsRow(row, "pac", row[1]);
}

TEST(ManPage, ZonedAndBinaryExamplesConvertAsShown) {
  for (const auto& row : NumberRows("zoned and binary examples"))
    ExpectConvertsAsRow(row, row[1], "string");
}

// Field, code, target, decimals, output, messages.
TEST(ManPage, IbmPackedExamplesConvertAsShown) {
  const auto rows = NumberRows("ibm packed examples", 6);
  EXPECT_GE(rows.size(), 10u);
  for (const auto& row : rows) ExpectConvertsAsRow({row[0], row[2], row[3], row[4], row[5]}, row[1], row[2]);
}

// The block's lines, each followed by `end`.
std::string Joined(const std::vector<std::string>& block, const char* end) {
  std::string text;
  for (const std::string& line : block) text += line + end;
  return text;
}

TEST(ManPage, WorkedExampleConvertsAsShown) {
  const auto run = test::Convert(Joined(MarkedBlock("example instructions"), "\n"),
                                 Hex(Joined(MarkedBlock("example record"), " ")));
  EXPECT_EQ(HexString(run.Output), HexString(Hex(Joined(MarkedBlock("example output"), " "))));
  EXPECT_EQ(run.Host.Messages, std::vector<std::string>{"入力レコードは 1件，出力レコードは 1件でした。"});
}

TEST(ManPage, FaultyExampleShowsItsMessages) {
  const auto run = test::Convert(Joined(MarkedBlock("faulty instructions"), "\n"), TBytes(10, 0x40));
  EXPECT_EQ(run.Host.Messages, MarkedBlock("faulty messages"));
  EXPECT_TRUE(run.Output.empty());
  EXPECT_EQ(run.Status, TRunStatus::Failed);
}

}  // namespace
}  // namespace qorv
