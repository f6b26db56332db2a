// SPDX-License-Identifier: Apache-2.0
// Accounting for every fault: the place each message hands its host (instruction line, record,
// offset, range, bytes) on every loop, the incomplete last record, an existing output kept by a
// run that ends before its record loop, and a check run that writes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Messages.h"
#include "records/RecordLoops.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Bytes;
using test::Hex;
using test::ReadFile;
using test::TBytes;
using test::TPlaceRecordingHost;
using test::TRecordingHost;
using test::TTempDir;
using TMessages = std::vector<std::string>;

// The loops a run can take: the reference, the block loop alone, and on two threads with chunks
// of two records, so faults and the tail fall in different chunks.
struct TLoopChoice {
  const char* Name;
  bool RecordByRecord;
  TThreads Threads;
};

constexpr TLoopChoice LoopChoices[] = {
    {"RecordByRecord", true, TThreads::Never},
    {"BlockLoop", false, TThreads::Never},
    {"TwoThreads", false, TThreads::Always},
};

TMessages RunWithPlaces(const std::string& instructions, const TBytes& input, const TLoopChoice& loop,
                        TRunStatus* status = nullptr) {
  TTempDir dir;
  TRunSettings settings;
  settings.RecordByRecord = loop.RecordByRecord;
  settings.Loop.Threads = loop.Threads;
  settings.Loop.ChunkBytes = 2 * 6;
  settings.Loop.BlockBytes = 7;
  TPlaceRecordingHost host;
  const TRunStatus got = RunConversion(dir.Path("out.dat"), dir.Write("in.dat", input),
                                       dir.Write("inst.txt", instructions), host, settings);
  if (status != nullptr) *status = got;
  return host.Messages;
}

TEST(MessagePlace, CheckMessagesNameTheirLines) {
  // Line 3 is longer than the reader's line area: its second piece, a conversion line of its own
  // (a start column of nines, saturated), belongs to line 3 too. Line 4, empty, is a conversion
  // line of zeros.
  const std::string instructions = "length=6\n"
                                   "select=3,2,c1\n"
                                   "1,2,ebc,jis,0," + std::string(80, '9') + "\n"
                                   "\r\n"
                                   "4,7,pac,string\n"
                                   "2,3,ebc,jis\n";
  TPlaceRecordingHost host;
  TTempDir dir;
  EXPECT_EQ(RunConversion(dir.Path("out.dat"), dir.Write("in.dat", "abcdef"),
                          dir.Write("inst.txt", instructions), host),
            TRunStatus::Failed);
  EXPECT_EQ(host.Messages,
            (TMessages{
                "レコードを選択するための文字列の開始位置が終了位置より小さい。 | check line 2",
                "変換前のコード区分が誤っています。 | check line 3 columns 2147483647-0",
                "変換後のコード区分が誤っています。 | check line 3 columns 2147483647-0",
                "変換開始位置が終了位置よりも大きい。 | check line 3 columns 2147483647-0",
                "変換前のコード区分が誤っています。 | check line 4 columns 0-0",
                "変換後のコード区分が誤っています。 | check line 4 columns 0-0",
                "変換範囲がレコードの外にあります。 | check line 4 columns 0-0",
                "変換範囲がレコードの外にあります。 | check line 5 columns 4-7",
                "変換範囲が重複しています。 | check line 6 columns 2-3",
                "変換指示データに誤りがあります。",
            }));
}

TEST(MessagePlace, MissingRecordLengthHasNoLine) {
  TPlaceRecordingHost host;
  TTempDir dir;
  RunConversion(dir.Path("out.dat"), dir.Write("in.dat", "abc"), dir.Write("inst.txt", "1,1,ebc,jis\n"), host);
  EXPECT_EQ(host.Messages.front(), "レコード長が指定されていないか、1バイト未満です。 | check line 0");
}

TEST(MessagePlace, FieldFaultsAndTheTailHaveTheSamePlacesOnEveryLoop) {
  // Records of 6 bytes: text, a packed field at 3-4, a zoned field at 5-6. Record 2 has a bad
  // packed digit and sign, record 5 a bad zoned digit, and 4 bytes follow the last record.
  const std::string instructions = "length=6\n1,2,ebc,jis\n3,4,pac,string\n5,6,zon,string\n";
  const TBytes input = Hex("C1 C1 12 3C F1 C2"
                           "C1 C1 1A 3B F1 C2"
                           "C1 C1 12 3C F1 C2"
                           "C1 C1 12 3C F1 C2"
                           "C1 C1 12 3C C1 C2"
                           "C1 C1 12 3C F1 C2"
                           "C1 C1 12 3C");
  const TMessages expected = {
      "パック形式の数値桁のデータが不正です。０とみなします。 | field record 2 offset 6 columns 3-4 bytes 1A 3B",
      "サイン桁の符号が不正です。正とみなします。 | field record 2 offset 6 columns 3-4 bytes 1A 3B",
      "ゾーン形式の数値桁のデータが不正です。０とみなします。 | field record 5 offset 24 columns 5-6 bytes C1 C2",
      "入力ファイルの最後に1レコードに満たないデータ（4 バイト）があります。変換しません。 | tail record 7 "
      "offset 36 bytes C1 C1 12 3C",
      "入力レコードは 6件，出力レコードは 6件でした。",
  };
  for (const TLoopChoice& loop : LoopChoices) {
    SCOPED_TRACE(loop.Name);
    TRunStatus status{};
    EXPECT_EQ(RunWithPlaces(instructions, input, loop, &status), expected);
    EXPECT_EQ(status, TRunStatus::Failed);
  }
}

TEST(MessagePlace, FramingFaultHasTheRecordItWouldHaveBeenOnEveryLoop) {
  // Two records after RDWs, then a descriptor of length 9 with 1 byte of data after it: the
  // third record would have been at offset 12.
  const std::string instructions = "length=4\nformat=rdw\n1,2,ebc,jis\n";
  const TBytes input = Hex("00 06 00 00 C1 C2  00 06 00 00 C3 C4  00 09 00 00 C5");
  for (const TLoopChoice& loop : LoopChoices) {
    SCOPED_TRACE(loop.Name);
    EXPECT_EQ(RunWithPlaces(instructions, input, loop),
              (TMessages{"可変長レコードの長さ情報が不正です。（入力の 13 バイト目） | framing record 3 offset 12",
                         "入力レコードは 2件，出力レコードは 2件でした。"}));
  }
}

// The faults inside one range, for a host that names the field of a range merged from several:
// each bad pair of an "ibmk" range at its offset, in order; none for a number, which is at fault
// as a whole, nor for another message.
TEST(MessagePlace, FaultOffsetsInsideARange) {
  struct TCase {
    const char* Name;
    const char* Entry;  // a conversion line
    const char* Bytes;  // hex
    std::string_view Message;
    std::vector<std::size_t> Offsets;
  } cases[] = {
      {"KanjiPairsOfTwoFields", "1,8,ibmk,sjis", "40 40 FF FF 45 41 FF FF", MsgIbmKanjiInvalid, {2, 6}},
      {"KanjiIntoEuc", "1,4,ibmk,euc", "FF FF 40 40", MsgIbmKanjiInvalid, {0}},
      {"CleanKanji", "1,4,ibmk,sjis", "40 40 45 41", MsgIbmKanjiInvalid, {}},
      {"OtherMessage", "1,4,ibmk,sjis", "FF FF 40 40", MsgPackedSignInvalid, {}},
      {"Packed", "1,2,pac,string", "1A 3B", MsgPackedDigitInvalid, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingHost host;
    const TConvInstructions instructions = test::ReadText(std::string("length=8\n") + c.Entry + "\n", host);
    ASSERT_EQ(instructions.EntryCount, 1);
    const TBytes bytes = Hex(c.Bytes);
    EXPECT_EQ(FaultOffsets(instructions.Entries[0], bytes.data(), bytes.size(), c.Message), c.Offsets);
  }
}

TEST(MessagePlace, SelectedRecordsKeepTheirOwnNumbers) {
  // Only records that begin with C2 are kept; the fault is in record 3, the second one kept.
  const std::string instructions = "length=6\nselect=1,1,c2\n3,4,pac,zone\n";
  const TBytes input = Hex("C1 00 12 3C 00 00"
                           "C2 00 12 3C 00 00"
                           "C2 00 12 3A 00 00"
                           "C1 00 12 3A 00 00");
  for (const TLoopChoice& loop : LoopChoices) {
    SCOPED_TRACE(loop.Name);
    EXPECT_EQ(RunWithPlaces(instructions, input, loop),
              (TMessages{"サイン桁の符号が不正です。正とみなします。 | field record 3 offset 12 columns 3-4 bytes 12 3A",
                         "入力レコードは 4件，出力レコードは 2件でした。"}));
  }
}

TEST(MessagePlace, IncompleteLastRecordIsReportedAndNotConverted) {
  const test::TRun run = test::Convert("length=10\n", Bytes("0123456789abcdefghijKLMNO"));
  EXPECT_EQ(run.Host.Messages,
            (TMessages{"入力ファイルの最後に1レコードに満たないデータ（5 バイト）があります。変換しません。",
                       test::SummaryText(2, 2)}));
  EXPECT_EQ(run.Output, Bytes("0123456789abcdefghij"));
  EXPECT_EQ(run.Host.Progress.back(), 100);
  EXPECT_EQ(run.Status, TRunStatus::Failed);
  // Shorter than one record: nothing read, and all of it reported.
  const test::TRun shortRun = test::Convert("length=10\n", Bytes("abc"));
  EXPECT_EQ(shortRun.Host.Messages,
            (TMessages{"入力ファイルの最後に1レコードに満たないデータ（3 バイト）があります。変換しません。",
                       test::SummaryText(0, 0)}));
}

TEST(MessagePlace, RunEndedBeforeItsRecordLoopKeepsAnExistingOutput) {
  struct TCase {
    const char* Name;
    const char* Instructions;  // nullptr: no instruction file
    const char* Input;         // nullptr: no input file; "/proc/self/mem": the first read fails
  } cases[] = {
      {"ChecksFail", "length=5001\n", "abc"},
      {"InstructionFileMissing", nullptr, "abc"},
      {"InputMissing", "length=1\n", nullptr},
      {"FirstReadFails", "length=3\n", "/proc/self/mem"},
  };
  const TBytes yesterday = Bytes("yesterday's output\r\n");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string out = dir.Write("out.dat", yesterday);
    const std::string inst = c.Instructions != nullptr ? dir.Write("inst.txt", c.Instructions) : dir.Path("none.txt");
    const std::string in = c.Input == nullptr                        ? dir.Path("none.dat")
                           : std::string(c.Input) == "/proc/self/mem" ? c.Input
                                                                      : dir.Write("in.dat", c.Input);
    TRecordingHost host;
    EXPECT_EQ(RunConversion(out, in, inst, host), TRunStatus::Failed);
    EXPECT_EQ(ReadFile(out), yesterday);
  }
}

TEST(MessagePlace, RunThatReadsEmptiesTheOutputEvenWhenItWritesNothing) {
  TTempDir dir;
  const std::string out = dir.Write("out.dat", "yesterday's output, longer than today's");
  const std::string inst = dir.Write("inst.txt", "length=2\nselect=1,1,ff\n");
  const std::string in = dir.Write("in.dat", "abcd");
  TRecordingHost host;
  EXPECT_EQ(RunConversion(out, in, inst, host), TRunStatus::Completed);
  EXPECT_TRUE(ReadFile(out).empty());
  dir.Write("inst.txt", "length=2\n");
  EXPECT_EQ(RunConversion(out, in, inst, host), TRunStatus::Completed);
  EXPECT_EQ(ReadFile(out), Bytes("abcd"));
}

TEST(MessagePlace, RefusedRunLeavesANewOutputEmpty) {
  TTempDir dir;
  const std::string out = dir.Path("out.dat");
  TRecordingHost host;
  RunConversion(out, dir.Write("in.dat", "abc"), dir.Write("inst.txt", "length=0\n"), host);
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_TRUE(ReadFile(out).empty());
}

TEST(MessagePlace, CheckRunShowsTheRunsMessagesAndWritesNothing) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=3\n1,3,pac,string\n");
  const std::string in = dir.Write("in.dat", Hex("12 34 5C 12 34 5A 12"));
  const auto before = std::distance(std::filesystem::directory_iterator(dir.Path("")), {});
  TRecordingHost checked;
  TRunCounts counts;
  EXPECT_EQ(CheckConversion(in, inst, checked, counts), TRunStatus::Failed);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), before);
  EXPECT_TRUE(ReachedSummary(counts));
  EXPECT_EQ(counts.RecordsRead, 2);
  EXPECT_EQ(counts.LeftOverBytes, 1);
  TRecordingHost converted;
  RunConversion(dir.Path("out.dat"), in, inst, converted);
  EXPECT_EQ(checked.Messages, converted.Messages);
  EXPECT_EQ(checked.Progress, converted.Progress);
}

TEST(MessagePlace, CheckRunOfRefusedInstructionsReachesNoSummary) {
  TTempDir dir;
  TRecordingHost host;
  TRunCounts counts;
  EXPECT_EQ(CheckConversion(dir.Write("in.dat", "abc"), dir.Write("inst.txt", "length=0\n"), host, counts),
            TRunStatus::Failed);
  EXPECT_FALSE(ReachedSummary(counts));
}

}  // namespace
}  // namespace qorv
