// SPDX-License-Identifier: Apache-2.0
// Runs over slices of a file: the slices of a plan, converted one by one and put together in
// order, give the bytes, messages and counts of one run over the whole file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "records/RecordLoops.h"

namespace qorv {
namespace {

using test::Bytes;
using test::Hex;
using test::ReadFile;
using test::SummaryText;
using test::TBytes;
using test::TRecordingHost;
using test::TTempDir;

// 20-byte records: 16 bytes of EBCDIC text, a packed field of 4 bytes; every 37th packed field
// holds a digit that is no digit and every 41st a sign that is no sign, so that faults fall in
// many slices.
TBytes Records(int count) {
  TBytes data;
  for (int n = 0; n < count; ++n) {
    const TBytes text = Hex("C1 C2 C3 40 F1 F2 F3 4B E2 E3 E4 E5 81 82 83 40");
    data.insert(data.end(), text.begin(), text.end());
    const TBytes packed = n % 37 == 0 ? Hex("01 A3 45 6C") : n % 41 == 0 ? Hex("01 23 45 6A") : Hex("00 00 98 7D");
    data.insert(data.end(), packed.begin(), packed.end());
    data[data.size() - 20] = static_cast<std::uint8_t>(n % 2 == 0 ? 0xC1 : 0xC2);  // the selector's key
  }
  return data;
}

struct TSliceCase {
  const char* Name;
  const char* Instructions;
  int Records;
  const char* Tail;  // hex bytes after the last whole record
};

class SliceRunTest : public testing::TestWithParam<TSliceCase> {};

TEST_P(SliceRunTest, SlicesInOrderGiveOneRun) {
  const TSliceCase& c = GetParam();
  TTempDir dir;
  TBytes data = Records(c.Records);
  const TBytes tail = Hex(c.Tail);
  data.insert(data.end(), tail.begin(), tail.end());
  const std::string input = dir.Write("in.dat", data);
  const std::string instructions = dir.Write("inst.txt", c.Instructions);

  // Bytes after the last whole record fail the run, and the slice that holds them, after the
  // records are written.
  const TRunStatus expected = tail.empty() ? TRunStatus::Completed : TRunStatus::Failed;
  TRecordingHost whole;
  const TRunStatus wholeStatus = RunConversion(dir.Path("whole.out"), input, instructions, whole);
  ASSERT_EQ(wholeStatus, expected);

  // Yesterday's output, longer than today's: the plan empties it as a run would.
  dir.Write("sliced.out", std::string(3 * data.size() + 100, 'x'));
  TRecordingHost planHost;
  std::vector<TSlicePlan> slices;
  ASSERT_EQ(PlanSlices(dir.Path("sliced.out"), input, instructions, planHost, 3000, slices),
            TRunStatus::Completed);
  EXPECT_TRUE(planHost.Messages.empty());
  ASSERT_GE(slices.size(), 1u);
  EXPECT_EQ(slices.front().From, 0);
  EXPECT_EQ(slices.back().To, static_cast<std::int64_t>(data.size()));

  std::vector<std::string> messages;
  std::int64_t read = 0, written = 0, planned = 0;
  TBytes joined;
  for (std::size_t i = 0; i < slices.size(); ++i) {
    SCOPED_TRACE(i);
    const TSlicePlan& plan = slices[i];
    if (i > 0) {
      EXPECT_EQ(plan.From, slices[i - 1].To);
    }
    TRunSlice slice{plan.From, plan.To, plan.OutputAt};
    const bool placed = plan.OutputAt >= 0;
    const std::string target = placed ? dir.Path("sliced.out") : dir.Path("part" + std::to_string(i));
    TRecordingHost host;
    TRunCounts counts;
    const bool last = i + 1 == slices.size();
    ASSERT_EQ(RunConversion(target, input, instructions, host, slice, counts),
              last ? expected : TRunStatus::Completed);
    EXPECT_EQ(counts.End, TRunEnd::Finished);
    EXPECT_EQ(counts.LeftOverBytes, last ? static_cast<std::int64_t>(tail.size()) : 0);
    EXPECT_EQ(counts.RecordsRead, plan.Records);
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_EQ(host.Messages.back(), SummaryText(counts.RecordsRead, counts.RecordsWritten));
    messages.insert(messages.end(), host.Messages.begin(), host.Messages.end() - 1);
    read += counts.RecordsRead;
    written += counts.RecordsWritten;
    planned += plan.Records;
    if (!placed) {
      const TBytes part = ReadFile(target);
      EXPECT_EQ(static_cast<std::int64_t>(part.size()), counts.OutputBytes);
      joined.insert(joined.end(), part.begin(), part.end());
    }
  }
  messages.push_back(SummaryText(read, written));
  EXPECT_EQ(planned, read);
  EXPECT_EQ(messages, whole.Messages);
  EXPECT_EQ(slices.front().OutputAt >= 0 ? ReadFile(dir.Path("sliced.out")) : joined, ReadFile(dir.Path("whole.out")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SliceRunTest,
    testing::Values(
        TSliceCase{"PlacedCrLf", "length=20\ncode=CR,LF\n1,16,ebc,jis\n17,20,pac,string,2\n", 1000, ""},
        TSliceCase{"PlacedPartialLastRecord", "length=20\n1,16,ebc,jis\n17,20,pac,zone\n", 1000, "C1 C2 C3"},
        TSliceCase{"SelectorInParts", "length=20\ncode=LF\nselect=1,1,c1\n17,20,pac,string\n", 1000, ""},
        TSliceCase{"SmallerThanASlice", "length=20\ncode=LF\n17,20,pac,string\n", 3, "C1"},
        TSliceCase{"Empty", "length=20\ncode=LF\n", 0, ""},
        TSliceCase{"OnlyAPiece", "length=20\ncode=LF\n", 0, "C1 C1"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Records after descriptor words, 1 to 40 bytes of data each (EBCDIC text, then a packed field
// in bytes 5-8 of the longer ones), after RDWs or in blocks of `perBlock` records after BDWs;
// the RDW of record `spoilt` (from 0; -1: none) has a segment code, which no run takes.
TBytes VariableRecords(int count, int perBlock, int spoilt) {
  TBytes data, block;
  for (int n = 0; n < count; ++n) {
    const int length = 1 + (n * 7) % 40;
    TBytes record{0, static_cast<std::uint8_t>(length + 4), static_cast<std::uint8_t>(n == spoilt), 0};
    for (int i = 0; i < length; ++i)
      record.push_back(i >= 4 && i < 8 ? (i == 7 ? (n % 23 == 0 ? 0x6A : 0x6C) : 0x12) : 0xC1 + n % 9);
    if (perBlock == 0) {
      data.insert(data.end(), record.begin(), record.end());
      continue;
    }
    block.insert(block.end(), record.begin(), record.end());
    if ((n + 1) % perBlock == 0 || n + 1 == count) {
      const std::size_t length = block.size() + 4;
      const TBytes bdw{static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0};
      data.insert(data.end(), bdw.begin(), bdw.end());
      data.insert(data.end(), block.begin(), block.end());
      block.clear();
    }
  }
  return data;
}

struct TVariableSliceCase {
  const char* Name;
  const char* Instructions;
  int PerBlock;       // 0: records after RDWs alone
  int Spoilt;         // the record whose RDW is at fault (-1: none)
};

class VariableSliceRunTest : public testing::TestWithParam<TVariableSliceCase> {};

// The plan walks the descriptors: each slice starts at one (a BDW for blocks), and the slices'
// runs in order, their parts joined, give one run's bytes, messages and counts, a descriptor at
// fault placed by its offset in the whole file.
TEST_P(VariableSliceRunTest, SlicesInOrderGiveOneRun) {
  const TVariableSliceCase& c = GetParam();
  TTempDir dir;
  const TBytes data = VariableRecords(600, c.PerBlock, c.Spoilt);
  const std::string input = dir.Write("in.dat", data);
  const std::string instructions = dir.Write("inst.txt", c.Instructions);
  TRecordingHost whole;
  const TRunStatus wholeStatus = RunConversion(dir.Path("whole.out"), input, instructions, whole);
  ASSERT_EQ(wholeStatus, c.Spoilt < 0 ? TRunStatus::Completed : TRunStatus::Failed);

  TRecordingHost planHost;
  std::vector<TSlicePlan> slices;
  ASSERT_EQ(PlanSlices(dir.Path("sliced.out"), input, instructions, planHost, 2000, slices),
            TRunStatus::Completed);
  ASSERT_GE(slices.size(), 4u);
  EXPECT_EQ(slices.front().From, 0);
  EXPECT_EQ(slices.back().To, static_cast<std::int64_t>(data.size()));
  std::vector<std::string> messages;
  std::int64_t read = 0, written = 0;
  TBytes joined;
  TRunStatus status = TRunStatus::Completed;
  for (std::size_t i = 0; i < slices.size(); ++i) {
    SCOPED_TRACE(i);
    const TSlicePlan& plan = slices[i];
    if (i > 0) {
      EXPECT_EQ(plan.From, slices[i - 1].To);
    }
    EXPECT_EQ(plan.OutputAt, -1);
    // A descriptor starts each slice: its first two bytes are a length, its next two zero.
    ASSERT_LT(plan.From, static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(data[static_cast<std::size_t>(plan.From) + 2] | data[static_cast<std::size_t>(plan.From) + 3], 0);
    TRecordingHost host;
    TRunCounts counts;
    status = RunConversion(dir.Path("part"), input, instructions, host, TRunSlice{plan.From, plan.To, -1}, counts);
    EXPECT_EQ(counts.RecordsRead, plan.Records);
    ASSERT_TRUE(ReachedSummary(counts));
    messages.insert(messages.end(), host.Messages.begin(), host.Messages.end() - 1);
    read += counts.RecordsRead;
    written += counts.RecordsWritten;
    const TBytes part = ReadFile(dir.Path("part"));
    joined.insert(joined.end(), part.begin(), part.end());
    if (i + 1 < slices.size()) {
      ASSERT_EQ(status, TRunStatus::Completed);
    }
  }
  messages.push_back(SummaryText(read, written));
  EXPECT_EQ(status, wholeStatus);
  EXPECT_EQ(messages, whole.Messages);
  EXPECT_EQ(joined, ReadFile(dir.Path("whole.out")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VariableSliceRunTest,
    testing::Values(
        TVariableSliceCase{"RdwLineEnd", "length=8\nformat=rdw\ncode=LF\n1,4,ebc,jis\n5,8,pac,string\n", 0, -1},
        TVariableSliceCase{"RdwOutputRdws", "length=8\nformat=rdw\n1,4,ebc,jis\n5,8,pac,zone\n", 0, -1},
        TVariableSliceCase{"RdwSelectorFaultLate", "length=8\nformat=rdw\ncode=CR,LF\nselect=1,1,c3\n5,8,pac,string\n",
                           0, 450},
        TVariableSliceCase{"BdwLineEnd", "length=8\nformat=bdw\ncode=LF\n1,4,ebc,jis\n5,8,pac,string\n", 7, -1},
        TVariableSliceCase{"BdwFaultLate", "length=8\nformat=bdw\ncode=LF\n5,8,pac,string\n", 5, 400}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SliceRun, VariableFileOfOneSliceIsPlaced) {
  TTempDir dir;
  TRecordingHost host;
  std::vector<TSlicePlan> slices;
  // The records of the example: 6-byte RDW records, one slice, written at the output's start.
  ASSERT_EQ(PlanSlices(dir.Path("out.dat"), dir.Write("in.dat", Hex("00 06 00 00 12 3C 00 06 00 00 45 6D")),
                       dir.Write("inst.txt", "length=6\nformat=rdw\ncode=LF\n1,2,pac,string\n"), host, 1 << 20, slices),
            TRunStatus::Completed);
  ASSERT_EQ(slices.size(), 1u);
  EXPECT_EQ((std::vector<std::int64_t>{slices[0].From, slices[0].To, slices[0].Records, slices[0].OutputAt}),
            (std::vector<std::int64_t>{0, 12, 2, 0}));
}

// The loop on two threads reads and writes at offsets of its own: in a slice they count from the
// slice's first byte and from its output place.
TEST(SliceRun, TwoThreadsWriteWhatTheRecordByRecordLoopWrites) {
  TTempDir dir;
  const std::string input = dir.Write("in.dat", Records(3000));
  const std::string instructions = dir.Write("inst.txt", "length=20\ncode=LF\n1,16,ebc,jis\n17,20,pac,string\n");
  const TRunSlice slice{20 * 700, 20 * 2300, 5};
  std::vector<std::string> messages[2];
  for (int threads = 0; threads < 2; ++threads) {
    TRunSettings settings;
    settings.RecordByRecord = threads == 0;
    settings.Loop.Threads = TThreads::Always;
    settings.Loop.ChunkBytes = 20 * 64;
    settings.Loop.LeastChunkRecords = 1;
    settings.Loop.BlockBytes = 1000;
    TRecordingHost host;
    TRunCounts counts;
    const std::string output = dir.Write("out" + std::to_string(threads), std::string(5, 'x'));
    ASSERT_EQ(RunConversion(output, input, instructions, host, settings, slice, counts), TRunStatus::Completed);
    EXPECT_EQ(counts.RecordsRead, 1600);
    EXPECT_EQ(counts.OutputBytes, 1600 * 25);
    EXPECT_EQ(ReadFile(output).size(), 5u + 1600 * 25);
    messages[threads] = host.Messages;
  }
  EXPECT_EQ(messages[0], messages[1]);
  EXPECT_EQ(ReadFile(dir.Path("out0")), ReadFile(dir.Path("out1")));
}

TEST(SliceRun, WritesAtItsPlaceAndLeavesTheRestOfTheFile) {
  TTempDir dir;
  const std::string input = dir.Write("in.dat", "abcdefghij");
  const std::string output = dir.Write("out.dat", std::string(20, 'x'));
  TRecordingHost host;
  TRunCounts counts;
  const auto status = RunConversion(output, input, dir.Write("inst.txt", "length=2\ncode=LF\n"), host,
                                    TRunSlice{4, 8, 5}, counts);
  EXPECT_EQ(status, TRunStatus::Completed);
  EXPECT_EQ(ReadFile(output), Bytes("xxxxxef\ngh\nxxxxxxxxx"));
  EXPECT_EQ(counts.RecordsRead, 2);
  EXPECT_EQ(counts.OutputBytes, 6);
  EXPECT_EQ(host.Messages, std::vector<std::string>{SummaryText(2, 2)});
}

TEST(SliceRun, StartOffARecordBoundaryIsRefused) {
  TTempDir dir;
  TRecordingHost host;
  TRunCounts counts;
  const auto status = RunConversion(dir.Path("out.dat"), dir.Write("in.dat", "abcdefghij"),
                                    dir.Write("inst.txt", "length=4\n"), host, TRunSlice{6, -1, -1}, counts);
  EXPECT_EQ(status, TRunStatus::Failed);
  EXPECT_EQ(counts.End, TRunEnd::BeforeRecords);
  EXPECT_EQ(host.Messages, std::vector<std::string>{"入力の開始位置がレコードの境目にありません。"});
}

TEST(SliceRun, SliceWhoseFirstReadFailsSaysSo) {
  // Reading this process's memory at a low address fails: the slice's first read.
  TTempDir dir;
  TRecordingHost host;
  TRunCounts counts;
  const auto status = RunConversion(dir.Path("out.dat"), "/proc/self/mem", dir.Write("inst.txt", "length=4\n"),
                                    host, TRunSlice{4096, 8192, 0}, counts);
  EXPECT_EQ(status, TRunStatus::Failed);
  EXPECT_EQ(counts.End, TRunEnd::FirstReadFailed);
  EXPECT_EQ(host.Messages, std::vector<std::string>{"入力ファイルが読めなくなりました。"});
}

TEST(SliceRun, PlanRefusedAsTheRunWouldBe) {
  TTempDir dir;
  TRecordingHost host;
  std::vector<TSlicePlan> slices;
  const auto status = PlanSlices(dir.Path("out.dat"), dir.Write("in.dat", "abcdefghij"),
                                 dir.Write("inst.txt", "length=0\n"), host, 4, slices);
  EXPECT_EQ(status, TRunStatus::Failed);
  EXPECT_TRUE(slices.empty());
  EXPECT_EQ(host.Messages, (std::vector<std::string>{"レコード長が指定されていないか、1バイト未満です。",
                                                     "変換指示データに誤りがあります。"}));
}

TEST(SliceRun, PlanPlacesEachSlice) {
  TTempDir dir;
  TRecordingHost host;
  std::vector<TSlicePlan> slices;
  // 25 bytes of 10-byte records, in slices of one record: the last slice takes the last piece.
  ASSERT_EQ(PlanSlices(dir.Path("out.dat"), dir.Write("in.dat", std::string(25, 'a')),
                       dir.Write("inst.txt", "length=10\ncode=CR,LF\n"), host, 10, slices),
            TRunStatus::Completed);
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ((std::vector<std::int64_t>{slices[0].From, slices[0].To, slices[0].Records, slices[0].OutputAt}),
            (std::vector<std::int64_t>{0, 10, 1, 0}));
  EXPECT_EQ((std::vector<std::int64_t>{slices[1].From, slices[1].To, slices[1].Records, slices[1].OutputAt}),
            (std::vector<std::int64_t>{10, 25, 1, 12}));
}

}  // namespace
}  // namespace qorv
