// SPDX-License-Identifier: Apache-2.0
// Records after descriptor words ("format=rdw" and "format=bdw"): the keyword, the descriptor
// walker, records of every length against hand-made output, every framing fault with its offset,
// and a fixed-length file framed both ways against its fixed-length conversion. Each run goes
// through the block loop and the record-by-record reference, which must agree.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "records/RecordFraming.h"
#include "records/RecordLoops.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Bytes;
using test::Hex;
using test::SummaryText;
using test::TBytes;
using test::TRecordingHost;
using test::TTempDir;
using TMessages = std::vector<std::string>;

// One run through the block loop, checked against the same run through the reference.
test::TRun ConvertBoth(const std::string& instructions, const TBytes& input) {
  TTempDir dir;
  dir.Write("inst.txt", instructions);
  dir.Write("in.dat", input);
  test::TRun fast, reference;
  // The settings start out with the block loop; the flag set after the first run is the only
  // difference between the two.
  TRunSettings settings;
  fast.Status = RunConversion(dir.Path("fast.dat"), dir.Path("in.dat"), dir.Path("inst.txt"), fast.Host, settings);
  settings.RecordByRecord = true;
  reference.Status =
      RunConversion(dir.Path("ref.dat"), dir.Path("in.dat"), dir.Path("inst.txt"), reference.Host, settings);
  fast.Output = test::ReadFile(dir.Path("fast.dat"));
  // The comparisons do not end the test, so one failure shows whether output, messages, progress
  // and status all differ or just one of them. Callers then compare only the block loop's result
  // with what they expect.
  EXPECT_EQ(test::HexString(fast.Output), test::HexString(test::ReadFile(dir.Path("ref.dat"))));
  EXPECT_EQ(fast.Host.Messages, reference.Host.Messages);
  // The progress calls must match as well, so both loops have to report at the same records.
  EXPECT_EQ(fast.Host.Progress, reference.Host.Progress);
  EXPECT_EQ(fast.Status, reference.Status);
  return fast;
}

// An RDW of IBM's form before `data`.
TBytes Rdw(const TBytes& data) {
  // The length counts the descriptor's own 4 bytes and has its high byte first: C1 C2 becomes 00
  // 06 00 00 C1 C2, and an empty record 00 04 00 00. It must fit 16 bits, as the casts would cut a
  // larger one.
  const std::size_t length = data.size() + 4;
  TBytes framed{static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0};
  framed.insert(framed.end(), data.begin(), data.end());
  return framed;
}

// A block of the short form, or of the extended form (first bit 1, 31-bit length), of `records`
// already framed by RDWs.
TBytes Bdw(const TBytes& records, bool extended = false) {
  // The block length also counts its own 4 bytes. Records of 10 bytes give 00 0E 00 00, or 80 00
  // 00 0E in the extended form, where the length takes the place of the two zero bytes.
  const std::size_t length = records.size() + 4;
  TBytes block = extended ? TBytes{static_cast<std::uint8_t>(0x80 | length >> 24), static_cast<std::uint8_t>(length >> 16),
                                   static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)}
                          : TBytes{static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0};
  block.insert(block.end(), records.begin(), records.end());
  return block;
}

TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes joined;
  for (const TBytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// The message counts bytes from 1, the walker from 0: a fault at offset 11 is shown as 12.
std::string FaultText(long long offset) {
  return "可変長レコードの長さ情報が不正です。（入力の " + std::to_string(offset) + " バイト目）";
}

// The value is matched by its beginning, in lower case and right after the equals sign, so rdwx is
// taken and RDW or a space in front is not. A later line replaces an earlier one even when its own
// value is unknown.
TEST(RecordFormatLine, ReadByPrefixLaterLineWins) {
  struct TCase {
    const char* Text;
    char Format;
  } cases[] = {
      {"length=8\n", 'f'},
      {"format=fixed\nlength=8\n", 'f'},
      {"length=8\nformat=rdw\n", 'r'},
      {"format=bdw vb blocks\nlength=8\n", 'b'},
      {"format=rdwx\n", 'r'},
      {"format=rdw\nformat=fixed\n", 'f'},
      {"format=vb\n", '?'},
      {"format=RDW\n", '?'},
      {"format=\n", '?'},
      {"format=bdw\nformat= rdw\n", '?'},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TRecordingHost host;
    EXPECT_EQ(test::ReadText(c.Text, host).RecordFormat, c.Format);
    // Reading an unknown value says nothing; it only leaves '?' for the checks, which the next
    // test covers.
    EXPECT_TRUE(host.Messages.empty());
  }
}

// The format line is the first of the instructions, yet its message comes second. Messages follow
// the order of the checks: record length, record format, the column lines, then the closing one.
TEST(RecordFormatLine, UnknownValueIsRefusedAfterTheRecordLengthMessages) {
  const test::TRun run = test::Convert("format=vb\n1,2,ebc,jis\n9,9,xxx,jis\n", Hex("C1 C2"));
  EXPECT_EQ(run.Status, TRunStatus::Failed);
  EXPECT_EQ(run.Host.Messages, (TMessages{"レコード長が指定されていないか、1バイト未満です。",
                                          "レコード形式の指定が誤っています。",
                                          "変換前のコード区分が誤っています。",
                                          "変換指示データに誤りがあります。"}));
}

// Walks `bytes` whole, as one piece at its end, and returns the records and how it stopped.
std::string Walk(char format, const TBytes& bytes, std::int64_t fileSize) {
  TDescriptorWalker walker(format, 0, fileSize);
  std::string walked;
  TFrame frame;
  for (;;) {
    const TFrameStep step = walker.Next(bytes.data(), 0, bytes.size(), true, frame);
    if (step == TFrameStep::Record) {
      // The offset is that of the record's RDW and the length is that of its data without the RDW.
      // "0+2 6+0" is therefore 2 bytes of data at 4 and an empty record whose RDW starts at 6.
      walked += std::to_string(frame.Offset) + "+" + std::to_string(frame.Length) + " ";
      continue;
    }
    // Any step but Record and End is printed as a fault. All bytes are there from the start, so a
    // walker that asked for more would fail the comparison too.
    return walked + (step == TFrameStep::End ? "end" : "fault@" + std::to_string(walker.FaultOffset()));
  }
}

TEST(DescriptorWalker, FindsRecordsAndTheFirstFault) {
  // 10 bytes, 6 for the first record and 4 for the empty one, so whatever is joined behind it
  // starts at offset 10.
  const TBytes two = Join({Rdw(Hex("C1 C2")), Rdw({})});
  struct TCase {
    const char* Name;
    char Format;
    TBytes Bytes;
    // A fault is given at the descriptor that is wrong, not at the byte where the data ran out.
    // With a block length of 00 0D, 13 bytes, the first record ends at 9; the next one needs 5
    // bytes where 4 are left, so the walk ends with fault@9.
    const char* Walked;
  } cases[] = {
      {"Empty", 'r', {}, "end"},
      {"TwoRecords", 'r', two, "0+2 6+0 end"},
      {"RecordOf32756Bytes", 'r', Rdw(TBytes(32756, 0x40)), "0+32756 end"},
      {"LengthBelowFour", 'r', Hex("00 03 00 00"), "fault@0"},
      {"LengthBeyond32760", 'r', Join({two, Hex("7F F9 00 00"), TBytes(32757, 0)}), "0+2 6+0 fault@10"},
      {"SegmentCode", 'r', Join({two, Hex("00 05 01 00 C1")}), "0+2 6+0 fault@10"},
      {"PastTheEnd", 'r', Join({two, Hex("00 09 00 00 C1")}), "0+2 6+0 fault@10"},
      {"ThreeBytesLeft", 'r', Join({two, Hex("00 05 00")}), "0+2 6+0 fault@10"},
      {"BlockOfTwo", 'b', Bdw(two), "4+2 10+0 end"},
      {"ExtendedBlock", 'b', Join({Bdw(two, true), Bdw(Rdw(Hex("C3")))}), "4+2 10+0 18+1 end"},
      {"BlockBelowEight", 'b', Hex("00 07 00 00 00 04 00"), "fault@0"},
      {"ExtendedBlockBelowEight", 'b', Hex("80 00 00 07 00 04 00"), "fault@0"},
      {"BlockLowHalfNotZero", 'b', Join({Hex("00 0A 00 01"), two}), "fault@0"},
      {"BlockPastTheEnd", 'b', Join({Bdw(two), Hex("00 20 00 00"), Rdw(Hex("C1"))}), "4+2 10+0 fault@14"},
      {"RecordPastItsBlock", 'b', Join({Hex("00 0D 00 00"), Rdw(Hex("C1")), Rdw(Hex("C2"))}), "4+1 fault@9"},
      {"TwoBytesLeftInBlock", 'b', Join({Hex("00 0B 00 00"), Rdw(Hex("C1")), Hex("00 00")}), "4+1 fault@9"},
      {"BlockThenOneByte", 'b', Join({Bdw(two), Hex("00")}), "4+2 10+0 fault@14"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Walked once without a file size and once with it; both must find the same records and stop
    // at the same descriptor.
    EXPECT_EQ(Walk(c.Format, c.Bytes, -1), c.Walked);
    EXPECT_EQ(Walk(c.Format, c.Bytes, static_cast<std::int64_t>(c.Bytes.size())), c.Walked);
  }
}

TEST(DescriptorWalker, FromAnOffsetInPieces) {
  // Bytes held from offset 100 on, given a few at a time: the walker asks for what it needs.
  const TBytes file = Join({Bdw(Join({Rdw(Hex("C1 C2 C3")), Rdw({})})), Bdw(Rdw(Hex("C4")), true)});
  // The first byte held stands for offset 100. The first block has 15 bytes, so its records are at
  // 104 and 111, the second block is at 115 and its record at 119.
  TDescriptorWalker walker('b', 100, -1);
  std::string walked;
  std::size_t held = 0;
  TFrame frame;
  for (;;) {
    const TFrameStep step = walker.Next(file.data(), 100, held, held == file.size(), frame);
    if (step == TFrameStep::Record) walked += std::to_string(frame.Offset) + "+" + std::to_string(frame.Length) + " ";
    if (step == TFrameStep::NeedMore) {
      // The offset asked for counts from the start of the file, like the frames. It must lie
      // beyond what is held, or the walker would ask again without need.
      ASSERT_GT(walker.Needed(), 100 + static_cast<std::int64_t>(held));
      // Only 3 more bytes are given each time, fewer than a descriptor has, so descriptors and
      // records arrive in parts and the walker has to resume without losing its place.
      held = std::min(file.size(), held + 3);
    }
    if (step == TFrameStep::End || step == TFrameStep::Fault) break;
  }
  EXPECT_EQ(walked, "104+3 111+0 119+1 ");
}

TEST(DescriptorWalker, WalksAFileFromABlocksOffset) {
  // Three blocks; walked from the second block's BDW with chunks of 7 bytes, then stopped after
  // one record; and a file whose last block is cut short.
  const TBytes file = Join({Bdw(Rdw(Hex("C1"))), Bdw(Join({Rdw(Hex("C2 C3")), Rdw({})})), Bdw(Rdw(Hex("C4")), true)});
  TTempDir dir;
  TInputFile input;
  ASSERT_TRUE(input.Open(dir.Write("in.bdw", file)));
  std::string walked;
  std::int64_t fault = -1;
  const auto all = [&](const TFrame& frame) {
    walked += std::to_string(frame.Offset) + "+" + std::to_string(frame.Length) + " ";
    return true;
  };
  // The start must be the offset of a block's descriptor; the first block takes 9 bytes. The
  // second block has 14, so chunks of 7 cannot hold it whole, and the blocks are pieced together
  // from several reads.
  EXPECT_EQ(WalkDescriptors(input, 'b', 9, all, fault, 7), TFrameStep::End);
  EXPECT_EQ(walked, "13+2 19+0 27+1 ");
  walked.clear();
  // The comma notes the frame first and then answers false, which ends the walk.
  const auto first = [&](const TFrame& frame) { return all(frame), false; };
  // A walk ended by the callback returns Record, which sets it apart from the end of the file and
  // from a fault.
  EXPECT_EQ(WalkDescriptors(input, 'b', 0, first, fault), TFrameStep::Record);
  EXPECT_EQ(walked, "4+1 ");

  TInputFile cut;
  // One byte less: the third block at 23 claims 9 bytes and only 8 are there. Its record is not
  // given out, though its own descriptor can be read, and the fault names the block.
  ASSERT_TRUE(cut.Open(dir.Write("cut.bdw", TBytes(file.begin(), file.end() - 1))));
  walked.clear();
  EXPECT_EQ(WalkDescriptors(cut, 'b', 0, all, fault), TFrameStep::Fault);
  EXPECT_EQ(walked, "4+1 13+2 19+0 ");
  EXPECT_EQ(fault, 23);
}

struct TVariableCase {
  const char* Name;
  const char* Instructions;
  TBytes Input;
  TBytes Output;
  TMessages Messages;  // before the summary
  // Read and Written differ only where a selector drops records.
  long long Read;
  long long Written;
};

// Googletest prints a parameter through this operator; without it a failing row would be shown as
// raw bytes. It stands in the namespace of the type so that the lookup finds it.
std::ostream& operator<<(std::ostream& out, const TVariableCase& c) { return out << c.Name; }

class VariableRecords : public testing::TestWithParam<TVariableCase> {};

// A record shorter than the layout is converted as far as its bytes go and a longer one keeps its
// rest unchanged; neither fails the run.
TEST_P(VariableRecords, ConvertEachRecordAsFarAsItGoes) {
  const TVariableCase& c = GetParam();
  const test::TRun run = ConvertBoth(c.Instructions, c.Input);
  EXPECT_EQ(test::HexString(run.Output), test::HexString(c.Output));
  TMessages messages = c.Messages;
  messages.push_back(SummaryText(c.Read, c.Written));
  EXPECT_EQ(run.Host.Messages, messages);
  EXPECT_EQ(run.Status, TRunStatus::Completed);
}

// The length is that of the layout, not of the records. A full record such as C1 C2 30 21 30 22 12
// 3C gives 2 letters, 4 kanji bytes, 3 digits and the line end.
constexpr const char* Layout = "length=8\ncode=LF\nformat=rdw\n1,2,ebc,jis\n3,6,jisk,sjis\n7,8,pac,zone\n";
constexpr const char* BlockedLayout = "length=8\ncode=LF\nformat=bdw\n1,2,ebc,jis\n3,6,jisk,sjis\n7,8,pac,zone\n";
// Shown when a record stops within a number, whose columns then give no output at all. A record
// that stops right before the number ends quietly.
const char* const Ends = "レコードが数値項目の途中で終わっています。";

// Without a code line each output record gets an RDW in place of a line end. 12 3D with one
// decimal becomes -12.3, the byte 40 behind it is copied and reads @, so 6 bytes stand under 00
// 0A. The record cut inside its number is left empty, 00 04.
const TVariableCase VariableCases[] = {
    {"WholeLayout", Layout, Rdw(Hex("C1 C2 30 21 30 22 12 3C")), Hex("41 42 88 9F 88 A0 31 32 33 0A"), {}, 1, 1},
    {"LongerThanTheLayoutKeepsItsTail", Layout, Rdw(Hex("C1 C2 30 21 30 22 12 3C C1 00 FF")),
     Hex("41 42 88 9F 88 A0 31 32 33 C1 00 FF 0A"), {}, 1, 1},
    {"EmptyRecord", Layout, Rdw({}), Hex("0A"), {}, 1, 1},
    {"EndsInsideText", Layout, Rdw(Hex("C1")), Hex("41 0A"), {}, 1, 1},
    {"EndsInsideAKanjiPair", Layout, Rdw(Hex("C1 C2 30 21 30")), Hex("41 42 88 9F 20 0A"), {}, 1, 1},
    {"EndsBeforeANumber", Layout, Rdw(Hex("C1 C2 30 21 30 22")), Hex("41 42 88 9F 88 A0 0A"), {}, 1, 1},
    {"EndsInsideANumber", Layout, Rdw(Hex("C1 C2 30 21 30 22 12")), Hex("41 42 88 9F 88 A0 0A"), {Ends}, 1, 1},
    {"NumberFaultsBeforeTheEnd", "length=6\nformat=rdw\ncode=LF\n1,2,pac,string\n3,5,zon,string\n",
     Join({Rdw(Hex("1A 3C F1")), Rdw(Hex("1A 3C"))}),
     Hex("30 31 30 33 0A 30 31 30 33 0A"),  // "0" is the sign of a positive number
     {"パック形式の数値桁のデータが不正です。０とみなします。", Ends,
      "パック形式の数値桁のデータが不正です。０とみなします。"}, 2, 2},
    {"OutputRdwWithoutLineEnd", "length=4\nformat=rdw\n1,2,pac,string,1\n",
     Join({Rdw(Hex("12 3D 40")), Rdw({}), Rdw(Hex("12"))}),
     Join({Hex("00 0A 00 00"), Bytes("-12.3@"), Hex("00 04 00 00"), Hex("00 04 00 00")}), {Ends}, 3, 3},
    {"SelectorPastTheRecordsEnd", "length=8\nformat=rdw\ncode=CR,LF\nselect=3,4,c1c2\n",
     Join({Rdw(Hex("00 00 C1 C2")), Rdw(Hex("00 00 C1")), Rdw({}), Rdw(Hex("FF FF C1 C2 FF"))}),
     Hex("00 00 C1 C2 0D 0A FF FF C1 C2 FF 0D 0A"), {}, 4, 2},
    {"BlocksOfBothForms", BlockedLayout,
     Join({Bdw(Join({Rdw(Hex("C1")), Rdw({})})), Bdw(Rdw(Hex("C1 C2 30 21")), true)}),
     Hex("41 0A 0A 41 42 88 9F 0A"), {}, 3, 3},
    {"BlockOutputIsRecordsWithRdws", "length=2\nformat=bdw\n",
     Bdw(Join({Rdw(Hex("C1")), Rdw(Hex("C2 C3"))})), Join({Rdw(Hex("C1")), Rdw(Hex("C2 C3"))}), {}, 2, 2},
    {"FixedLengthIsTheDefault", "length=5\n", Rdw(Hex("C1")), Hex("00 05 00 00 C1"), {}, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Rows, VariableRecords, testing::ValuesIn(VariableCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TFaultCase {
  const char* Name;
  const char* Instructions;
  TBytes Input;
  TBytes Output;
  long long Offset;  // 1-based, as the message shows it
  // The records found before the fault. The test uses it for the written count as well, as no row
  // has a selector.
  long long Read;
};

std::ostream& operator<<(std::ostream& out, const TFaultCase& c) { return out << c.Name; }

class FramingFault : public testing::TestWithParam<TFaultCase> {};

// A fault ends the run but does not undo it: the records before it are in the output, the fault is
// shown ahead of the summary, and the status is Failed.
TEST_P(FramingFault, WritesTheRecordsBeforeItAndShowsItsOffset) {
  const TFaultCase& c = GetParam();
  const test::TRun run = ConvertBoth(c.Instructions, c.Input);
  EXPECT_EQ(test::HexString(run.Output), test::HexString(c.Output));
  EXPECT_EQ(run.Host.Messages, (TMessages{FaultText(c.Offset), SummaryText(c.Read, c.Read)}));
  // The progress closes at 100 even though the rest of the input was not converted.
  EXPECT_EQ(run.Host.Progress.back(), 100);
  EXPECT_EQ(run.Status, TRunStatus::Failed);
}

const char* const Rdws = "length=2\nformat=rdw\ncode=LF\n1,2,ebc,jis\n";
const char* const Bdws = "length=2\nformat=bdw\ncode=LF\n1,2,ebc,jis\n";
// Stands before the table because objects at this level are initialised in their order in the
// source, and the rows copy its bytes while they are built.
const TBytes TwoRecords = Join({Rdw(Hex("C1 C2")), Rdw(Hex("C3"))});  // 11 bytes

// A record that overruns its block leaves those before it written: under 00 0D the first ends at
// 10, the next has 3 bytes left and is reported as 11. A block that overruns the file gives none
// of its records, so after a first block of 9 bytes the fault is at 10 and one record is written.
const TFaultCase FaultCases[] = {
    {"RdwLengthZero", Rdws, Hex("00 00 00 00 C1"), {}, 1, 0},
    {"RdwLengthThree", Rdws, Join({TwoRecords, Hex("00 03 00 00")}), Hex("41 42 0A 43 0A"), 12, 2},
    {"RdwBeyond32760", Rdws, Join({TwoRecords, Hex("7F F9 00 00"), TBytes(40000, 0x40)}), Hex("41 42 0A 43 0A"), 12, 2},
    {"RdwSegmentCode", Rdws, Join({TwoRecords, Hex("00 05 02 00 C1")}), Hex("41 42 0A 43 0A"), 12, 2},
    {"RdwLowByteNotZero", Rdws, Join({Hex("00 05 00 01 C1"), TwoRecords}), {}, 1, 0},
    {"RecordPastTheFilesEnd", Rdws, Join({TwoRecords, Hex("00 08 00 00 C1 C2")}), Hex("41 42 0A 43 0A"), 12, 2},
    {"FileEndsInsideAnRdw", Rdws, Join({TwoRecords, Hex("00 05 00")}), Hex("41 42 0A 43 0A"), 12, 2},
    {"BlockPastTheFilesEndGivesNoneOfItsRecords", Bdws,
     Join({Bdw(Rdw(Hex("C1"))), Hex("00 20 00 00"), TwoRecords}), Hex("41 0A"), 10, 1},
    {"ExtendedBlockPastTheFilesEnd", Bdws, Join({Hex("80 01 00 00"), TwoRecords}), {}, 1, 0},
    {"BdwLengthSeven", Bdws, Join({Bdw(Rdw(Hex("C1"))), Hex("00 07 00 00 00 04 00 00")}), Hex("41 0A"), 10, 1},
    {"BdwLowHalfNotZero", Bdws, Join({Hex("00 13 00 01"), TwoRecords}), {}, 1, 0},
    {"RecordPastItsBlock", Bdws, Join({Hex("00 0D 00 00"), TwoRecords}), Hex("41 42 0A"), 11, 1},
    {"RecordsShortOfTheBlocksEnd", Bdws, Join({Hex("00 11 00 00"), TwoRecords, Hex("00 00")}),
     Hex("41 42 0A 43 0A"), 16, 2},
    {"FileEndsInsideABdw", Bdws, Join({Bdw(TwoRecords), Hex("00 0F")}), Hex("41 42 0A 43 0A"), 16, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, FramingFault, testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A file without a single descriptor is no framing fault: the run completes with zero counts and
// an empty output, in both formats.
TEST(VariableRecordsRun, EmptyFileReadsNothing) {
  for (const char* format : {"rdw", "bdw"}) {
    const test::TRun run = ConvertBoth(std::string("length=4\nformat=") + format + "\n", {});
    EXPECT_EQ(run.Host.Messages, TMessages{SummaryText(0, 0)});
    EXPECT_EQ(run.Status, TRunStatus::Completed);
    EXPECT_TRUE(run.Output.empty());
  }
}

TEST(VariableRecordsRun, ProgressCountsBytesRead) {
  // 100 records of 1 byte (500 bytes), then one of 495: the hundredth record ends at 500 of 999.
  TBytes input;
  for (int i = 0; i < 100; ++i) input = Join({input, Rdw(Hex("C1"))});
  input = Join({input, Rdw(TBytes(495, 0x40))});
  const test::TRun run = ConvertBoth("length=1\nformat=rdw\ncode=LF\n", input);
  // 500 of 999 bytes is 50 percent. Progress by records would show 99 here, 100 of 101. The
  // closing 100 comes at the end of the run.
  EXPECT_EQ(run.Host.Progress, (std::vector<int>{50, 100}));
}

// A fixed-length file of random records, converted as it stands; then the same records framed by
// RDWs and in blocks, each with a random tail beyond the layout: each output record is the fixed
// one with its tail, and a record that the selector refuses is refused in every form.
TEST(VariableRecordsRun, FixedFileFramedBothWaysMatchesItsFixedConversion) {
  // Columns 1, 6, 17, 23 and 24 belong to no line and are copied, so the output holds random bytes
  // beside the converted ones.
  const std::string layout = "length=24\nconvert=lowercase-into-uppercase\nselect=1,1,c1\n"
                             "2,5,ebck,jis\n7,12,jisk,sjis\n13,16,pac,string,2\n18,20,zon,string\n21,22,bin,string\n";
  std::mt19937 random(23);
  std::vector<TBytes> records, tails;
  TBytes fixedInput;
  for (int r = 0; r < 700; ++r) {
    TBytes record(24);
    // The whole record is random at first; the steps after it then put valid data where a field
    // needs it. Index 6 is column 7, as columns count from 1.
    for (auto& b : record) b = static_cast<std::uint8_t>(random());
    // About a quarter of the records begin with C2, which the selector refuses.
    record[0] = random() % 4 == 0 ? 0xC2 : 0xC1;
    for (int i = 6; i < 12; ++i) record[i] = static_cast<std::uint8_t>(0x21 + random() % 94);
    for (int i = 12; i < 16; ++i) record[i] = static_cast<std::uint8_t>((random() % 10) << 4 | random() % 10);
    // Column 16 ends the packed number, so its low half has to be a sign and not the digit drawn
    // just before.
    record[15] = static_cast<std::uint8_t>((record[15] & 0xF0) | 0xC);
    for (int i = 17; i < 20; ++i) record[i] = static_cast<std::uint8_t>(0xF0 | random() % 10);
    // About two thirds of the records have no tail; the others get 0 to 39 bytes.
    TBytes tail(random() % 3 == 0 ? random() % 40 : 0);
    for (auto& b : tail) b = static_cast<std::uint8_t>(random());
    records.push_back(record);
    tails.push_back(tail);
    fixedInput.insert(fixedInput.end(), record.begin(), record.end());
  }
  const test::TRun fixed = ConvertBoth(layout + "code=LF\n", fixedInput);
  ASSERT_EQ(fixed.Status, TRunStatus::Completed);

  // The fixed output split into its records (all of one length), with the tails of the kept ones.
  std::size_t kept = 0;
  for (const TBytes& record : records) kept += record[0] == 0xC1 ? 1 : 0;
  // The record size is found by dividing by this count.
  ASSERT_GT(kept, 0u);
  // The size includes the line end. The output is split by size and not by looking for 0A, because
  // a copied column can hold that byte too.
  const std::size_t recordOutput = fixed.Output.size() / kept;
  TBytes withLineEnds, withRdws;
  std::size_t at = 0;
  for (std::size_t r = 0; r < records.size(); ++r) {
    // A refused record has no output, so the position must not move for it.
    if (records[r][0] != 0xC1) continue;
    // One byte less than the size leaves the line end out, since the tail has to go in before it.
    TBytes out(fixed.Output.begin() + static_cast<std::ptrdiff_t>(at),
               fixed.Output.begin() + static_cast<std::ptrdiff_t>(at + recordOutput - 1));
    at += recordOutput;
    out.insert(out.end(), tails[r].begin(), tails[r].end());
    // Taken before the line end is added: with RDWs the output has none.
    withRdws = Join({withRdws, Rdw(out)});
    out.push_back(0x0A);
    withLineEnds = Join({withLineEnds, out});
  }
  // Output left over, or a division with a remainder, would mean that the records were not all of
  // one size.
  ASSERT_EQ(at, fixed.Output.size());

  TBytes rdwInput, bdwInput, block;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const TBytes framed = Rdw(Join({records[r], tails[r]}));
    rdwInput = Join({rdwInput, framed});
    block = Join({block, framed});
    // Closes a block after about five records on average, and in any case after the last one,
    // which would otherwise be missing from the input.
    if (random() % 5 == 0 || r + 1 == records.size()) {
      bdwInput = Join({bdwInput, Bdw(block, random() % 2 == 0)});
      block.clear();
    }
  }
  const std::string summary = SummaryText(static_cast<long long>(records.size()), static_cast<long long>(kept));
  for (const auto& [format, input] : {std::pair{"rdw", rdwInput}, std::pair{"bdw", bdwInput}}) {
    SCOPED_TRACE(format);
    const test::TRun lines = ConvertBoth(layout + "code=LF\nformat=" + format + "\n", input);
    // Equal messages also mean equal counts, and that the tails, which no line covers, raised
    // nothing of their own.
    EXPECT_EQ(lines.Host.Messages, fixed.Host.Messages);
    // Compared as a plain truth value, so a failure does not print two long byte lists.
    EXPECT_TRUE(lines.Output == withLineEnds);
    const test::TRun framed = ConvertBoth(layout + "format=" + format + "\n", input);
    EXPECT_EQ(framed.Host.Messages.back(), summary);
    EXPECT_TRUE(framed.Output == withRdws);
  }
}

}  // namespace
}  // namespace qorv
