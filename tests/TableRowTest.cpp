// SPDX-License-Identifier: Apache-2.0
// Whole rows of a table from one output record: CSV and TSV quoting, JSON escaping, trimming,
// fields past a short record's end, the head, and code page 932.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "table/RowFormatter.h"
#include "TestSupport.h"

namespace qorv {
namespace {

// A formatter over fields that lie one after the other, `lengths` bytes each, all of `form`.
struct TRowCase {
  TTableOptions Options;
  std::vector<TTableField> Fields;
  std::vector<std::string> Names;

  TRowCase(TTableFormat format, std::vector<std::size_t> lengths, TFieldForm form = TFieldForm::Jis) {
    Options.Format = format;
    std::size_t start = 0;
    for (const std::size_t length : lengths) {
      TTableField field;
      field.Start = start;
      field.Length = length;
      field.Form = form;
      Fields.push_back(field);
      Names.push_back("F" + std::to_string(Names.size() + 1));
      start += length;
    }
  }

  // The row of `record`, and the indexes of its faulty fields.
  std::string Row(const std::string& record, std::vector<std::uint32_t>* faulty = nullptr) const {
    const TRowFormatter formatter(Options, Fields, Names);
    std::vector<std::uint8_t> out(formatter.MostRowBytes());
    std::vector<std::uint32_t> faults;
    const std::size_t length =
        formatter.Row(reinterpret_cast<const std::uint8_t*>(record.data()), record.size(), out.data(), faults);
    EXPECT_LE(length, out.size());
    if (faulty != nullptr) *faulty = faults;
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
  }
};

struct TQuoteCase {
  const char* Name;
  const char* Value;  // a field of 6 bytes, spaces after it
  const char* Csv;
  const char* Tsv;
  const char* Json;
};

std::ostream& operator<<(std::ostream& out, const TQuoteCase& c) { return out << c.Name; }

class Quoting : public testing::TestWithParam<TQuoteCase> {};

TEST_P(Quoting, QuotesAndEscapesWhatEachFormatAsks) {
  const TQuoteCase& c = GetParam();
  std::string value = c.Value;
  value.resize(6, ' ');
  const std::string record = value + "x";
  EXPECT_EQ(TRowCase(TTableFormat::Csv, {6, 1}).Row(record), std::string(c.Csv) + ",x\r\n");
  EXPECT_EQ(TRowCase(TTableFormat::Tsv, {6, 1}).Row(record), std::string(c.Tsv) + "\tx\r\n");
  EXPECT_EQ(TRowCase(TTableFormat::JsonLines, {6, 1}).Row(record),
            std::string("{\"F1\":") + c.Json + ",\"F2\":\"x\"}\n");
}

const TQuoteCase QuoteCases[] = {
    // clang-format off
    {"Plain",            "abc",        "abc",             "abc",           "\"abc\""},
    {"Comma",            "a,b",        "\"a,b\"",         "a,b",           "\"a,b\""},
    {"Quote",            "a\"b",       "\"a\"\"b\"",      "\"a\"\"b\"",    "\"a\\\"b\""},
    {"CarriageReturn",   "a\rb",       "\"a\rb\"",        "\"a\rb\"",      "\"a\\rb\""},
    {"LineFeed",         "a\nb",       "\"a\nb\"",        "\"a\nb\"",      "\"a\\nb\""},
    {"Tab",              "a\tb",       "a\tb",            "\"a\tb\"",      "\"a\\tb\""},
    {"Backslash",        "a\\b",       "a\\b",            "a\\b",          "\"a\\\\b\""},
    {"OtherControl",     "a\x01" "b",  "a\x01" "b",       "a\x01" "b",     "\"a\\u0001b\""},
    {"BackspaceFormFeed","\b\f",       "\b\f",            "\b\f",          "\"\\b\\f\""},
    {"Delete",           "a\x7F",      "a\x7F",           "a\x7F",         "\"a\x7F\""},
    {"OnlyQuotes",       "\"\"",       "\"\"\"\"\"\"",    "\"\"\"\"\"\"",  "\"\\\"\\\"\""},
    {"Empty",            "",           "",                "",              "\"\""},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Rows, Quoting, testing::ValuesIn(QuoteCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TTrimCase {
  const char* Name;
  TTableTrim Trim;
  const char* Record;  // Shift_JIS bytes of one field of 10 bytes
  const char* Value;   // UTF-8
};

std::ostream& operator<<(std::ostream& out, const TTrimCase& c) { return out << c.Name; }

class Trimming : public testing::TestWithParam<TTrimCase> {};

TEST_P(Trimming, TakesSpacesAndIdeographicSpacesOffTheAskedEnds) {
  const TTrimCase& c = GetParam();
  TRowCase row(TTableFormat::JsonLines, {10}, TFieldForm::Sjis);
  row.Options.Trim = c.Trim;
  EXPECT_EQ(row.Row(c.Record), std::string("{\"F1\":\"") + c.Value + "\"}\n");
}

const TTrimCase TrimCases[] = {
    // clang-format off
    {"RightSpaces",           TTableTrim::Right, " ab       ",         " ab"},
    {"RightMixedSpaces",      TTableTrim::Right, "\x88\x9f \x81\x40 \x81\x40 ", "\xE4\xBA\x9C"},
    {"RightKeepsInnerSpaces", TTableTrim::Right, "a \x81\x40 b     ",  "a \xE3\x80\x80 b"},
    {"BothEnds",              TTableTrim::Both,  "\x81\x40 ab \x81\x40  ", "ab"},
    {"NoneKeepsAll",          TTableTrim::None,  "ab  \x81\x40    ",   "ab  \xE3\x80\x80    "},
    {"AllBlankIsEmpty",       TTableTrim::Both,  "  \x81\x40      ",   ""},
    {"SpaceAfterLoneLead",    TTableTrim::Right, "a\x88       ",       "a\xEF\xBF\xBD"},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Rows, Trimming, testing::ValuesIn(TrimCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Numbers: the digits without padding; blank and cut numbers are empty in CSV and null in JSON
// Lines; strings by default and JSON numbers on request; text past a short record's end is empty.
TEST(TableRow, NumbersBlanksAndShortRecords) {
  TRowCase csv(TTableFormat::Csv, {7, 4, 3});
  csv.Fields[0].Form = TFieldForm::Number;
  csv.Fields[1].Form = TFieldForm::Number;
  EXPECT_EQ(csv.Row("-008.90    abc"), "-8.90,,abc\r\n");
  EXPECT_EQ(csv.Row("-008.90  12ab"), "-8.90,12,ab\r\n");  // text the record ends inside
  EXPECT_EQ(csv.Row("-008.90  1"), "-8.90,,\r\n");         // a number cut, a field past the end
  EXPECT_EQ(csv.Row(""), ",,\r\n");
  EXPECT_EQ(csv.Row("0001234ABCDxyz"), "1234,ABCD,xyz\r\n");  // no number: the text as it is

  TRowCase json(TTableFormat::JsonLines, {7, 4, 3});
  json.Fields[0].Form = TFieldForm::Number;
  json.Fields[1].Form = TFieldForm::Number;
  EXPECT_EQ(json.Row("-008.90    abc"), "{\"F1\":\"-8.90\",\"F2\":null,\"F3\":\"abc\"}\n");
  EXPECT_EQ(json.Row("-008.90  1"), "{\"F1\":\"-8.90\",\"F2\":null,\"F3\":null}\n");
  json.Options.JsonNumbers = true;
  EXPECT_EQ(json.Row("-000.500123   "), "{\"F1\":-0.50,\"F2\":123,\"F3\":\"\"}\n");
  EXPECT_EQ(json.Row("-000.50ABCD   "), "{\"F1\":-0.50,\"F2\":\"ABCD\",\"F3\":\"\"}\n");
}

// A byte that cannot be read is U+FFFD, and its field is named as faulty once.
TEST(TableRow, UnreadableBytesAreReplacedAndNamed) {
  TRowCase row(TTableFormat::Csv, {4, 4}, TFieldForm::Sjis);
  std::vector<std::uint32_t> faulty;
  EXPECT_EQ(row.Row("\x88\x40\x80 \x88\x9f  ", &faulty), "\xEF\xBF\xBD\xEF\xBF\xBD,\xE4\xBA\x9C\r\n");
  EXPECT_EQ(faulty, std::vector<std::uint32_t>{0});
  EXPECT_EQ(row.Row("ab  cd  ", &faulty), "ab,cd\r\n");
  EXPECT_TRUE(faulty.empty());
}

// The byte order mark and the header line, in the row's own code and quoting.
TEST(TableRow, HeadOfEachEncodingAndFormat) {
  TRowCase csv(TTableFormat::Csv, {1, 1});
  csv.Names = {"ID", "名前,かな"};
  const auto head = [](const TRowCase& c) { return TRowFormatter(c.Options, c.Fields, c.Names).Head(); };
  EXPECT_EQ(head(csv), "ID,\"名前,かな\"\r\n");
  csv.Options.Encoding = TTableEncoding::Utf8Bom;
  EXPECT_EQ(head(csv), "\xEF\xBB\xBFID,\"名前,かな\"\r\n");
  csv.Options.Header = false;
  EXPECT_EQ(head(csv), "\xEF\xBB\xBF");
  csv.Options.Encoding = TTableEncoding::Sjis;
  csv.Options.Header = true;
  EXPECT_EQ(head(csv), "ID,\"\x96\xBC\x91\x4F,\x82\xA9\x82\xC8\"\r\n");
  TRowCase tsv(TTableFormat::Tsv, {1, 1});
  tsv.Names = {"a,b", "c\td"};
  EXPECT_EQ(head(tsv), "a,b\t\"c\td\"\r\n");
  TRowCase json(TTableFormat::JsonLines, {1});
  json.Options.Encoding = TTableEncoding::Utf8Bom;
  json.Names = {"say \"hi\""};
  EXPECT_EQ(head(json), "");
  EXPECT_EQ(json.Row("x"), "{\"say \\\"hi\\\"\":\"x\"}\n");
}

// Code page 932 out: each character as Windows writes it, one it lacks as "?".
TEST(TableRow, CodePage932Output) {
  TRowCase row(TTableFormat::Csv, {6, 2}, TFieldForm::Sjis);
  row.Options.Encoding = TTableEncoding::Sjis;
  EXPECT_EQ(row.Row("\x88\x9f\xb1\x81\x60 \x85\x40"), "\x88\x9f\xb1\x81\x60,?\r\n");
  TRowCase euc(TTableFormat::Csv, {4}, TFieldForm::Euc);
  euc.Options.Encoding = TTableEncoding::Sjis;
  EXPECT_EQ(euc.Row("\xb0\xa1\x8e\xb1"), "\x88\x9f\xb1\r\n");
}

}  // namespace
}  // namespace qorv
