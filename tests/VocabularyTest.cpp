// SPDX-License-Identifier: Apache-2.0
// The rules at engine's root that the engine, qorv-copybook and qorv-convert share: output widths
// against what a run plans for a range, CSV fields read back as written, the instruction file's
// lines, and the field map's header.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CodeNames.h"
#include "Csv.h"
#include "FieldMapColumns.h"
#include "FieldWidths.h"
#include "InstructionLines.h"
#include "records/RangePlan.h"

namespace qorv {
namespace {

// The width counted from the code names is the one a run plans for the range, for every pair of
// codes (the unknown one too), over short and long fields and decimals inside and outside them.
TEST(Vocabulary, OutputWidthIsWhatARunPlans) {
  std::vector<std::string> sources(std::begin(SourceCodeNames), std::end(SourceCodeNames));
  std::vector<std::string> targets(std::begin(TargetCodeNames), std::end(TargetCodeNames));
  sources.push_back("xyz");
  targets.push_back("xyz");
  for (const std::string& from : sources)
    for (const std::string& to : targets)
      for (const int length : {1, 2, 3, 4, 8, 9, 16, 31})
        for (const int decimals : {0, 1, 2, 5, 17, 40}) {
          TConvEntry entry;
          entry.StartColumn = 3;
          entry.EndColumn = 2 + length;
          std::strcpy(entry.FromCode, from.c_str());
          std::strcpy(entry.ToCode, to.c_str());
          entry.Decimals = decimals;
          const int planned = MaxOutputLength(PlanRange(entry, '0'));
          EXPECT_EQ(OutputWidth(ParseSourceCode(entry.FromCode), ParseTargetCode(entry.ToCode), length, decimals),
                    planned)
              << from << " into " << to << ", " << length << " bytes, " << decimals << " decimals";
        }
}

TEST(Vocabulary, CodeNamesReadBackAsTheirCodes) {
  for (std::size_t i = 0; i < std::size(SourceCodeNames); ++i)
    EXPECT_EQ(ParseSourceCode(SourceCodeNames[i]), static_cast<TSourceCode>(i)) << SourceCodeNames[i];
  for (std::size_t i = 0; i < std::size(TargetCodeNames); ++i)
    EXPECT_EQ(ParseTargetCode(TargetCodeNames[i]), static_cast<TTargetCode>(i)) << TargetCodeNames[i];
  // Whole, case-sensitive names only.
  EXPECT_EQ(ParseSourceCode(std::string_view("EBC")), TSourceCode::Unknown);
  EXPECT_EQ(ParseSourceCode(std::string_view("eb")), TSourceCode::Unknown);
  EXPECT_EQ(ParseTargetCode(std::string_view("stringx")), TTargetCode::Unknown);
}

TEST(Vocabulary, CsvFieldsReadBackAsWritten) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Written;
  };
  const TCase cases[] = {
      {"plain", "ACCOUNT.NAME", "ACCOUNT.NAME"},
      {"empty", "", ""},
      {"comma", "A,B", "\"A,B\""},
      {"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line feed", "a\nb", "\"a\nb\""},
      {"carriage return", "a\rb", "\"a\rb\""},
      {"kanji in UTF-8", "顧客名", "顧客名"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CsvField(c.Text), c.Written) << c.Name;
    const std::string line = CsvField("x") + "," + CsvField(c.Text) + "," + CsvField("y");
    EXPECT_EQ(SplitCsvLine(line), (std::vector<std::string>{"x", c.Text, "y"})) << c.Name;
  }
  // A line ended by CR LF reads as one ended by LF.
  EXPECT_EQ(SplitCsvLine("a,b\r"), (std::vector<std::string>{"a", "b"}));
}

TEST(Vocabulary, InstructionLinesAsTheReaderTakesThem) {
  EXPECT_EQ(InstructionLines("length=10\r\n1,2,ebc,jis\n"),
            (std::vector<std::string>{"length=10", "1,2,ebc,jis", ""}));
  // The first 0x1A ends the file; what follows it is no line.
  EXPECT_EQ(InstructionLines(std::string("a\nb\x1A\nc\n")), (std::vector<std::string>{"a", "b"}));
  // A lone carriage return ends no line.
  EXPECT_EQ(InstructionLines("a\rb\n"), (std::vector<std::string>{"ab", ""}));
}

TEST(Vocabulary, FieldMapHeaderNamesEveryColumnInOrder) {
  EXPECT_EQ(FieldMapHeader(), "field,input_start,input_end,output_start,output_end,code,target,decimals\n");
  const std::vector<std::string> names = SplitCsvLine(FieldMapHeader().substr(0, FieldMapHeader().size() - 1));
  ASSERT_EQ(names.size(), static_cast<std::size_t>(MapColumnCount));
  EXPECT_EQ(names[MapInputStart], "input_start");
  EXPECT_EQ(names[MapInputEnd], "input_end");
}

}  // namespace
}  // namespace qorv
