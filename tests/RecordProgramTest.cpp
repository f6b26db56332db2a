// SPDX-License-Identifier: Apache-2.0
// The record program: which records it takes and which of their segments, and, on records of many
// short fields with faults in every kind of number, the same bytes and messages as the plain
// loops.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "records/BlockConverter.h"
#include "kernels/RecordProgram.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::TBytes;

TConvInstructions Checked(const std::string& text) {
  test::TRecordingHost host;
  TConvInstructions instructions = test::ReadText(text, host);
  EXPECT_TRUE(CheckInstructions(instructions, host)) << text;
  return instructions;
}

// The kinds of the segments a program takes, in order; none where the plan is refused.
using TCovered = std::vector<TSegmentKind>;

struct TPlanRow {
  const char* Name;
  std::string Instructions;
  TCovered Avx512, Avx2;
};

TEST(RecordProgram, TakesRecordsOfManyShortFields) {
  using K = TSegmentKind;
  const TPlanRow rows[] = {
      // AVX2 leaves text to its loops, and three short numbers are too few.
      {"ShortFieldsOfEveryKind",
       "length=40\ncode=CR,LF\n1,3,ebck,jis\n4,9,zon,string\n10,12,ebck,jis\n13,22,jisk,sjis\n"
       "23,25,pac,string,2\n26,29,bin,string\n30,32,ebc,jis\n33,40,zon,string,2\n",
       {K::Translate, K::Zoned, K::Translate, K::PackedString, K::Zoned, K::LineEnd}, {}},
      {"FourShortNumbersAmongText",
       "length=40\ncode=LF\n1,3,ebck,jis\n4,9,zon,string\n10,12,ebck,jis\n13,22,jisk,sjis\n"
       "23,25,pac,string,2\n26,29,bin,string\n30,32,zon,string\n33,40,zon,string,2\n",
       {K::Translate, K::Zoned, K::Translate, K::PackedString, K::Zoned, K::Zoned, K::LineEnd},
       {K::Zoned, K::PackedString, K::Zoned, K::Zoned, K::LineEnd}},
      {"GapsAndAPointAfterTheSign", "length=30\n3,5,zon,string,3\n8,9,pac,string\n12,14,zon,string\n20,22,zon,string\n",
       {K::Copy, K::Zoned, K::Copy, K::PackedString, K::Copy, K::Zoned, K::Copy, K::Zoned, K::Copy},
       {K::Copy, K::Zoned, K::Copy, K::PackedString, K::Copy, K::Zoned, K::Copy, K::Zoned, K::Copy}},
      {"WholeRecordText", "length=80\ncode=LF\n1,80,ebc,jis\n", {}, {}},
      {"ThreeShortFields", "length=12\n1,4,zon,string\n5,8,zon,string\n9,12,zon,string\n", {}, {}},
      // An AVX-512 output register would draw from input bytes 0 and 215; an AVX2 half from bytes
      // 12 to 15 only, and the next from 216 on.
      {"LongFieldLeftOut",
       "length=224\n1,4,zon,string\n5,8,zon,string\n9,12,zon,string\n13,16,zon,string\n17,216,ebc,string\n"
       "217,220,zon,string\n221,224,zon,string\n",
       {}, {K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned}},
      // Dropped text: an AVX2 half would draw from bytes 0 to 3, 60 to 63 and 64 to 79.
      {"DroppedRangeBetweenNumbers",
       "length=80\n1,4,zon,string\n5,60,ebc,string\n61,64,zon,string\n65,68,zon,string\n69,80,zon,string\n",
       {K::Zoned, K::Zoned, K::Zoned, K::Zoned}, {}},
      // The same, and five numbers after them: AVX2 leaves the fields of the half that would need
      // a third window to their loops and takes the others.
      {"ThirdWindowLeftToTheLoops",
       "length=100\n1,4,zon,string\n5,60,ebc,string\n61,64,zon,string\n65,68,zon,string\n69,80,zon,string\n"
       "81,84,zon,string\n85,88,zon,string\n89,92,zon,string\n93,96,zon,string\n97,100,zon,string\n",
       {K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned},
       {K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned}},
      // A zoned field's sign is read from its last byte, 15 bytes past its first: a second window.
      {"LongZonedAfterShortOnes",
       "length=32\n1,4,zon,string\n5,8,zon,string\n9,12,zon,string\n13,16,zon,string\n17,32,zon,string\n",
       {K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned}, {K::Zoned, K::Zoned, K::Zoned, K::Zoned, K::Zoned}},
      // Past the first 512 bytes, fields keep their loops at AVX-512; the AVX2 form takes the whole
      // record. Long text keeps its loops.
      {"RecordLongerThanTheProgram",
       "length=600\n1,5,pac,string\n6,10,pac,string\n11,15,pac,string\n16,20,pac,string\n21,490,ebc,jis\n"
       "491,495,zon,string\n496,600,ebc,jis\n",
       {K::PackedString, K::PackedString, K::PackedString, K::PackedString},
       {K::PackedString, K::PackedString, K::PackedString, K::PackedString, K::Zoned}},
      // Numbers at the start, the middle and the end of a record of host length: too few in the
      // AVX-512 form's 512 bytes; the AVX2 form takes them all and the bytes copied between them.
      {"HostLengthRecord",
       "limits=host\nlength=32760\ncode=LF\n1,4,zon,string\n5,8,zon,string\n16001,16005,pac,string,2\n"
       "16006,16010,pac,string\n32753,32756,zon,string\n32757,32760,zon,string,1\n",
       {},
       {K::Zoned, K::Zoned, K::Copy, K::PackedString, K::PackedString, K::Copy, K::Zoned, K::Zoned, K::LineEnd}},
  };
  for (const TPlanRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TBlockPlan plan;
    PlanBlocks(Checked(row.Instructions), plan);
    for (const auto& [level, expected] : {std::pair{TKernelLevel::Avx512, row.Avx512}, {TKernelLevel::Avx2, row.Avx2},
                                          {TKernelLevel::Plain, TCovered{}}}) {
      SCOPED_TRACE(KernelLevelName(level));
      TRecordProgram program;
      ASSERT_EQ(PlanRecordProgram(plan, level, program), !expected.empty());
      // A refused plan covers nothing: the converter then runs every segment's loop.
      TCovered covered;
      for (int s = 0; s < plan.SegmentCount; ++s)
        if (program.Covers[s]) covered.push_back(plan.Segments[s].Kind);
      EXPECT_EQ(covered, expected);
    }
  }
}

// Records of 100 to 520 bytes (one in eight up to 4,000), filled with short fields of text (three
// tables), zoned and packed numbers with every kind of decimals, and now and then a kanji, binary,
// dropped or long field.
class TProgramRunMaker {
 public:
  explicit TProgramRunMaker(unsigned seed) : Random(seed) {}

  std::string Instructions;
  TBytes Input;
  int Records = 0;

  void Make() {
    // One record in eight longer, up to 4,000 bytes, where only the AVX2 form reaches every field.
    const bool host = Below(8) == 0;
    const int length = host ? 600 + Below(3401) : 100 + Below(421);
    Instructions = std::string(host ? "limits=host\n" : "") + "length=" + std::to_string(length) + "\n";
    Instructions += std::vector<std::string>{"", "code=CR,LF\n", "code=LF\n"}[static_cast<std::size_t>(Below(3))];
    Instructions += std::vector<std::string>{"", "convert=lowercase-into-uppercase\n"}[static_cast<std::size_t>(Below(2))];
    struct TField {
      int Start, Length;
      char Fill;  // 'p'acked ("pac"), 's'igned and 'u'nsigned packed ("spac", "upac"), 'z'oned, 'r'andom
    };
    std::vector<TField> fields;
    for (int column = 1 + Below(3); column <= length;) {
      const int kind = Below(20);
      int bytes = 0;
      std::string rest;
      char fill = 'r';
      if (kind < 6) {
        bytes = 1 + Below(Below(5) == 0 ? 17 : 9);
        rest = "zon,string," + std::to_string(std::vector<int>{-1, 0, 1, 2, bytes, bytes + 1}[static_cast<std::size_t>(Below(6))]);
        fill = 'z';
      } else if (kind < 12) {
        bytes = 1 + Below(Below(5) == 0 ? 16 : 9);
        fill = "ppsu"[Below(4)];
        rest = std::string(fill == 'p' ? "pac" : fill == 's' ? "spac" : "upac") + ",string," +
               std::to_string(std::vector<int>{-1, 0, 2, 2 * bytes - 1, 2 * bytes}[static_cast<std::size_t>(Below(5))]);
      } else if (kind < 17) {
        bytes = 1 + Below(Below(5) == 0 ? 70 : 12);
        rest = std::vector<std::string>{"ebc", "ebck", "ebca"}[static_cast<std::size_t>(Below(3))] + (Below(8) == 0 ? ",string" : ",jis");
      } else if (kind == 17) {
        bytes = 2 * (1 + Below(10));
        rest = "jisk,sjis";
      } else {
        bytes = 1 + Below(8);
        rest = Below(2) == 0 ? "bin,string" : "ubin,string";
      }
      if (column + bytes - 1 > length) break;
      Instructions += std::to_string(column) + "," + std::to_string(column + bytes - 1) + "," + rest + "\n";
      fields.push_back({column - 1, bytes, fill});
      column += bytes + (Below(4) == 0 ? Below(5) : 0);
    }
    Records = 1 + Below(400);
    Input.assign(static_cast<std::size_t>(Records * length) + BatchPad, 0);
    for (auto& b : Input) b = static_cast<std::uint8_t>(Random());
    // Regular fields, and in one record in four one fault: the careful path writes every number
    // of a record with a fault again, so a second fault would hide a fault the program missed.
    std::vector<TField> numbers;
    for (const TField& field : fields)
      if (field.Fill != 'r') numbers.push_back(field);
    for (int r = 0; r < Records; ++r) {
      std::uint8_t* record = &Input[static_cast<std::size_t>(r * length)];
      for (const TField& field : numbers)
        field.Fill == 'z' ? RegularZoned(record + field.Start, field.Length)
                          : RegularPacked(record + field.Start, field.Length, field.Fill);
      if (!numbers.empty() && Below(4) == 0) {
        const TField& field = numbers[static_cast<std::size_t>(Below(static_cast<int>(numbers.size())))];
        field.Fill == 'z' ? OneZonedFault(record + field.Start, field.Length)
                          : OnePackedFault(record + field.Start, field.Length, field.Fill);
      }
    }
  }

 private:
  int Below(int n) { return static_cast<int>(Random() % static_cast<unsigned>(n)); }

  // Digits and a sign that the code takes without a message: C, D or F ("pac"), A to F ("spac"),
  // C or F ("upac").
  void RegularPacked(std::uint8_t* field, int length, char code) {
    for (int i = 0; i < length; ++i) field[i] = static_cast<std::uint8_t>(Below(10) << 4 | Below(10));
    const std::string signs = code == 'p' ? "\x0C\x0D\x0F" : code == 's' ? "\x0A\x0B\x0C\x0D\x0E\x0F" : "\x0C\x0F";
    const auto sign = static_cast<std::uint8_t>(signs[static_cast<std::size_t>(Below(static_cast<int>(signs.size())))]);
    field[length - 1] = static_cast<std::uint8_t>((field[length - 1] & 0xF0) | sign);
  }

  // Digits F0 to F9 or blanks, and a last digit under a sign zone A to F.
  void RegularZoned(std::uint8_t* field, int length) {
    for (int i = 0; i < length; ++i) field[i] = static_cast<std::uint8_t>(Below(12) == 0 ? 0x40 : 0xF0 | Below(10));
    field[length - 1] = static_cast<std::uint8_t>((0xA + Below(6)) << 4 | Below(10));
  }

  void OnePackedFault(std::uint8_t* field, int length, char code) {
    std::uint8_t& last = field[length - 1];
    switch (Below(4)) {
      case 0: field[Below(length)] |= 0xA0; break;  // a high nibble
      case 1:
        if (length > 1) field[Below(length - 1)] |= 0x0A;  // a low nibble that is a digit
        else last = static_cast<std::uint8_t>(0xA0 | (last & 0x0F));
        break;
      case 2: last = static_cast<std::uint8_t>((last & 0xF0) | BadSign(code)); break;
      default: std::fill(field, field + length, 0x40); break;
    }
  }

  // A sign that the code does not take: a digit in the sign place for all three; "pac" A, B or E;
  // "upac" A, B, D or E.
  std::uint8_t BadSign(char code) {
    if (code == 's' || Below(2) == 0) return static_cast<std::uint8_t>(Below(10));
    const std::string signs = code == 'p' ? "\x0A\x0B\x0E" : "\x0A\x0B\x0D\x0E";
    return static_cast<std::uint8_t>(signs[static_cast<std::size_t>(Below(static_cast<int>(signs.size())))]);
  }

  void OneZonedFault(std::uint8_t* field, int length) {
    std::uint8_t& last = field[length - 1];
    switch (Below(4)) {
      case 0:
        if (length > 1) field[Below(length - 1)] = static_cast<std::uint8_t>(Below(2) == 0 ? 0xFA + Below(6) : 0xC1);
        else last = 0x40;
        break;
      case 1: last = static_cast<std::uint8_t>(Below(0xA) << 4 | (last & 0x0F)); break;  // zone 0 to 9
      case 2: last = static_cast<std::uint8_t>((last & 0xF0) | (0xA + Below(6))); break;  // not a digit
      default: std::fill(field, field + length, 0x40); break;
    }
  }

  std::mt19937 Random;
};

struct TConverted {
  TBytes Output;
  std::vector<TFieldEvent> Events;
};

TConverted ConvertAll(const TConvInstructions& instructions, TKernelLevel level, const TBytes& input,
                      int records) {
  TBlockConverter converter(instructions, level);
  const auto inLength = static_cast<std::size_t>(converter.Plan().RecordLength);
  const auto outLength = static_cast<std::size_t>(converter.Plan().OutputLength);
  TConverted converted{TBytes(static_cast<std::size_t>(records) * outLength), {}};
  for (std::size_t first = 0, count = static_cast<std::size_t>(records); first < count;) {
    const std::size_t batch = std::min(count - first, TBlockConverter::MaxBatchRecords);
    converter.Convert(input.data() + first * inLength, batch, converted.Output.data() + first * outLength,
                      static_cast<std::int64_t>(first), nullptr, 0, converted.Events);
    first += batch;
  }
  return converted;
}

class RecordProgramAtLevel : public testing::TestWithParam<TKernelLevel> {};

TEST_P(RecordProgramAtLevel, WritesWhatThePlainLoopsWrite) {
  const TKernelLevel level = GetParam();
  if (ProcessorKernelLevel() < level) GTEST_SKIP() << "this processor lacks " << KernelLevelName(level);
  int planned = 0;
  constexpr int Cases = 80;
  for (int n = 0; n < Cases; ++n) {
    TProgramRunMaker run(700u + static_cast<unsigned>(n));
    run.Make();
    SCOPED_TRACE(testing::Message() << "case " << n << "\n" << run.Instructions);
    const TConvInstructions instructions = Checked(run.Instructions);
    TBlockPlan plan;
    PlanBlocks(instructions, plan);
    TRecordProgram program;
    planned += PlanRecordProgram(plan, level, program);
    const TConverted plain = ConvertAll(instructions, TKernelLevel::Plain, run.Input, run.Records);
    const TConverted fast = ConvertAll(instructions, level, run.Input, run.Records);
    ASSERT_EQ(test::HexString(fast.Output), test::HexString(plain.Output));
    ASSERT_EQ(fast.Events.size(), plain.Events.size());
    for (std::size_t e = 0; e < plain.Events.size(); ++e) {
      ASSERT_EQ(fast.Events[e].Record, plain.Events[e].Record) << "message " << e;
      ASSERT_EQ(fast.Events[e].Message, plain.Events[e].Message) << "message " << e;
    }
  }
  // The cases must reach the program, not only the loops around it.
  EXPECT_GE(planned, Cases * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Levels, RecordProgramAtLevel, testing::Values(TKernelLevel::Avx2, TKernelLevel::Avx512),
                         [](const testing::TestParamInfo<TKernelLevel>& info) {
                           return std::string(KernelLevelName(info.param));
                         });

}  // namespace
}  // namespace qorv
