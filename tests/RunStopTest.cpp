// SPDX-License-Identifier: Apache-2.0
// A run stopped through its host, in each record loop, over fixed-length records and records
// after RDWs: the stop is seen once per block, the output ends with the last whole record of the
// blocks handled and equals the start of a full run's output, and the run closes with the
// stopping message and the summary of those records.
// Opens that must never wait: FIFOs and devices that are not ready are refused at once.

#include <gtest/gtest.h>

#include <sys/stat.h>  // mkfifo

#include <ostream>
#include <string>
#include <vector>

#include "records/RecordLoops.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::TBytes;
using test::TTempDir;
using TMessages = std::vector<std::string>;

// Records what a run shows, and asks it to stop at the given call of StopRequested (1-based).
class TStoppingHost final : public TRunHost {
 public:
  explicit TStoppingHost(int stopAtCall) : StopAtCall(stopAtCall) {}
  void ShowRunMessage(std::string_view text) override { Messages.emplace_back(text); }
  void SetProgress(int position) override { Progress.push_back(position); }
  bool StopRequested() override { return ++Calls >= StopAtCall; }
  TMessages Messages;
  std::vector<int> Progress;
  int Calls = 0;

 private:
  int StopAtCall;
};

struct TStopCase {
  const char* Name;
  bool RecordByRecord;
  TThreads Threads;
  bool Rdw;  // the records after RDWs, read in chunks of as many records
};

std::ostream& operator<<(std::ostream& out, const TStopCase& c) { return out << c.Name; }

class RunStop : public testing::TestWithParam<TStopCase> {};

// 5000 records of 10 bytes, read 100 records a chunk; a packed field with a bad digit in records
// 150 and 300 (1-based), so the warning of the first is shown before the stop and the second not.
constexpr int Records = 5000;
constexpr int RecordsPerChunk = 100;

TBytes StopInput(bool rdw = false) {
  TBytes input;
  for (int r = 1; r <= Records; ++r) {
    const std::uint8_t bad = r == 150 || r == 300 ? 0xA0 : 0x10;
    const TBytes record{0xC1, 0xC2, static_cast<std::uint8_t>(0xF0 + r % 10), 0x81, bad, 0x23, 0x4C,
                        0x40, 0x5B, 0x4B};
    if (rdw) input.insert(input.end(), {0x00, 0x0E, 0x00, 0x00});
    input.insert(input.end(), record.begin(), record.end());
  }
  return input;
}

TEST_P(RunStop, EndsAtABlockWithWholeRecords) {
  const TStopCase& c = GetParam();
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", std::string(c.Rdw ? "format=rdw\n" : "") +
                                                     "length=10\ncode=LF\n1,4,ebck,jis\n5,7,pac,string,2\n");
  const std::string in = dir.Write("in.dat", StopInput(c.Rdw));
  TRunSettings settings;
  settings.RecordByRecord = c.RecordByRecord;
  settings.Loop.Threads = c.Threads;
  settings.Loop.ChunkBytes = RecordsPerChunk * (c.Rdw ? 14 : 10);
  settings.Loop.BlockBytes = 700;  // blocks end inside records

  TStoppingHost full(1 << 30);  // never
  ASSERT_EQ(RunConversion(dir.Path("full.out"), in, inst, full, settings), TRunStatus::Completed);
  const TBytes whole = test::ReadFile(dir.Path("full.out"));
  ASSERT_EQ(whole.size() % Records, 0u);
  const std::size_t outputLength = whole.size() / Records;

  // Asked before the first block and after each: the third call comes after two chunks.
  TStoppingHost host(3);
  EXPECT_EQ(RunConversion(dir.Path("stopped.out"), in, inst, host, settings), TRunStatus::Failed);
  EXPECT_EQ(host.Calls, 3);
  const TBytes stopped = test::ReadFile(dir.Path("stopped.out"));
  const std::size_t kept = 2 * RecordsPerChunk;
  EXPECT_EQ(test::HexString(stopped), test::HexString(TBytes(whole.begin(), whole.begin() + kept * outputLength)));
  EXPECT_EQ(host.Messages, (TMessages{"パック形式の数値桁のデータが不正です。０とみなします。", "変換を中止しました。",
                                      "入力レコードは 200件，出力レコードは 200件でした。"}));
  // The bar is left where the stop found it, at the 200th record of 5000.
  EXPECT_EQ(host.Progress, (std::vector<int>{2, 4}));
}

TEST_P(RunStop, StopBeforeTheFirstBlockWritesNothing) {
  const TStopCase& c = GetParam();
  TTempDir dir;
  TRunSettings settings;
  settings.RecordByRecord = c.RecordByRecord;
  settings.Loop.Threads = c.Threads;
  TStoppingHost host(1);
  const std::string out = dir.Path("out.dat");
  const std::string inst = dir.Write("inst.txt", c.Rdw ? "format=rdw\nlength=10\n" : "length=10\n");
  EXPECT_EQ(RunConversion(out, dir.Write("in.dat", StopInput(c.Rdw)), inst, host, settings), TRunStatus::Failed);
  EXPECT_EQ(host.Messages, (TMessages{"変換を中止しました。", "入力レコードは 0件，出力レコードは 0件でした。"}));
  EXPECT_TRUE(test::ReadFile(out).empty());
}

INSTANTIATE_TEST_SUITE_P(Loops, RunStop,
                         testing::Values(TStopCase{"RecordByRecord", true, TThreads::Never, false},
                                         TStopCase{"BlockLoopAlone", false, TThreads::Never, false},
                                         TStopCase{"BlockLoopOnTwoThreads", false, TThreads::Always, false},
                                         TStopCase{"RdwRecordByRecord", true, TThreads::Never, true},
                                         TStopCase{"RdwBlockLoopAlone", false, TThreads::Never, true},
                                         TStopCase{"RdwBlockLoopOnTwoThreads", false, TThreads::Always, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// With NeverBlockOnOpen a FIFO without its other end is refused at once for each of the three
// paths, where a plain open would wait for ever; a device that is ready is taken.
TEST(NeverBlockOnOpen, FifosAreRefusedAndReadyDevicesTaken) {
  TTempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string inst = dir.Write("inst.txt", "length=1\n");
  const std::string in = dir.Write("in.dat", "ab");
  const std::string out = dir.Path("out.dat");
  struct TCase {
    std::string Output, Input, Instructions;
    TMessages Messages;
  } cases[] = {
      {out, in, fifo, {"変換指示データがopenできません。"}},
      {out, fifo, inst, {"入力ファイルがopenできません。"}},
      {fifo, in, inst, {"出力ファイルがopenできません。"}},
      {out, "/dev/null", inst, {"入力レコードは 0件，出力レコードは 0件でした。"}},
      {"/dev/null", in, inst, {"入力レコードは 2件，出力レコードは 2件でした。"}},
  };
  TRunSettings settings;
  settings.NeverBlockOnOpen = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Output + " " + c.Input + " " + c.Instructions);
    test::TRecordingHost host;
    RunConversion(c.Output, c.Input, c.Instructions, host, settings);
    EXPECT_EQ(host.Messages, c.Messages);
  }
}

}  // namespace
}  // namespace qorv
