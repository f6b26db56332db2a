// SPDX-License-Identifier: Apache-2.0
// qorv-convert end to end: exit statuses, standard error lines, nothing on standard output but
// the table of a check; the report, --check and --strict.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace qorv {
namespace {

using test::Bytes;
using test::Hex;
using test::ReadFile;
using test::TTempDir;

// Starts the converter as a child process for each run and compares what it leaves behind: exit
// status, both streams and files. RunConvert sends the streams to files in the test's temporary
// folder, waits for the child and returns their text in a TCommandResult. One group of tests takes
// instructions and hex input from CliCases; the others build their own files, and some feed the
// result of one run into the next. Only the stop-signal test starts its child directly, because it
// must act while the run is still going.
struct TCommandResult {
  int Status = -1;
  std::string Stdout;
  std::string Stderr;
};

// Arguments go to the program with no shell between, so an empty string reaches it as it is. The
// two stream files are emptied at each call, so one folder can serve several runs, but a test must
// not use the names stdout.txt and stderr.txt for its own files.
TCommandResult RunConvert(const TTempDir& dir, const std::vector<std::string>& arguments) {
  const std::string outPath = dir.Path("stdout.txt"), errPath = dir.Path("stderr.txt");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(QORV_CONVERT)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QORV_CONVERT, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  TCommandResult result;
  // A run killed by a signal gives -1, and a program that could not be started gives 127, so
  // neither passes for a status of 0, 1 or 2.
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto out = ReadFile(outPath), err = ReadFile(errPath);
  result.Stdout.assign(out.begin(), out.end());
  result.Stderr.assign(err.begin(), err.end());
  return result;
}

// One run of the converter. Its messages and output must match in full, so a row also fixes the
// order of the messages.
struct TCliCase {
  const char* Name;
  const char* Instructions;
  const char* Input;  // hex
  int Status;
  const char* Stderr;
  const char* Output;  // hex
};

std::ostream& operator<<(std::ostream& out, const TCliCase& c) { return out << c.Name; }

class Cli : public testing::TestWithParam<TCliCase> {};

TEST_P(Cli, ExitStatusAndMessages) {
  const TCliCase& c = GetParam();
  TTempDir dir;
  const std::string out = dir.Path("out.dat");
  const auto result = RunConvert(dir, {dir.Write("inst.txt", c.Instructions),
                                       dir.Write("in.dat", Hex(c.Input)), out});
  EXPECT_EQ(result.Status, c.Status);
  EXPECT_EQ(result.Stderr, c.Stderr);
  EXPECT_EQ(result.Stdout, "");
  EXPECT_EQ(test::HexString(ReadFile(out)), test::HexString(Hex(c.Output)));
}

// In the string target a number starts with 0 when positive and - when negative: 12 34 5A, whose
// sign A is not valid, gives 0123.45, and 1A 34 5D gives -103.45 with the digit A taken as 0.
// Unsigned binary has no sign place, so 00 00 01 00 with two decimals gives 00000002.56. In the
// variable-length row the second record holds 12 34 of a three-byte number; the number is left out
// and the new descriptor counts 5 bytes. In the framing row the second block starts at offset 10,
// reported as byte 11.
const TCliCase CliCases[] = {
    {"Converts", "length=2\ncode=CR,LF\n1,2,ebck,jis\n", "C1 81 F1 F2", 0,
     "入力レコードは 2件，出力レコードは 2件でした。\n", "41 B1 0D 0A 31 32 0D 0A"},
    {"BadInstructions", "length=2\n1,2,EBC,jis\n2,1,ebc,jis\n", "C1 81", 1,
     "変換前のコード区分が誤っています。\n変換開始位置が終了位置よりも大きい。\n"
     "変換範囲が重複しています。\n変換指示データに誤りがあります。\n",
     ""},
    {"PackedWarningsKeepSuccess", "length=3\n1,3,pac,string,2\n", "12 34 5A 1A 34 5D", 0,
     "サイン桁の符号が不正です。正とみなします。\n"
     "パック形式の数値桁のデータが不正です。０とみなします。\n"
     "入力レコードは 2件，出力レコードは 2件でした。\n",
     "30 31 32 33 2E 34 35 2D 31 30 33 2E 34 35"},
    {"PackedIntoSjisIsPacked", "length=3\n1,3,pac,sjis\n", "12 34 5D", 0,
     "入力レコードは 1件，出力レコードは 1件でした。\n", "12 34 57"},
    {"ZonedAndBinaryFields",
     "length=10\ncode=LF\n1,1,ebc,jis\n2,4,zon,string,1\n5,6,bin,string\n7,10,ubin,string,2\n",
     "C1 F1 F2 D3 FF FE 00 00 01 00", 0, "入力レコードは 1件，出力レコードは 1件でした。\n",
     "41 2D 31 32 2E 33 2D 30 30 30 30 32 30 30 30 30 30 30 30 32 2E 35 36 0A"},
    {"ZonedWarningsKeepSuccess", "length=2\n1,2,zon,string\n", "C1 32 F1 F2", 0,
     "ゾーン形式の数値桁のデータが不正です。０とみなします。\n"
     "サイン桁の符号が不正です。正とみなします。\n"
     "入力レコードは 2件，出力レコードは 2件でした。\n",
     "30 30 32 30 31 32"},
    {"VariableRecordEndsInANumber", "length=4\nformat=rdw\n1,1,ebc,jis\n2,4,pac,string\n",
     "00 05 00 00 C1 00 07 00 00 C2 12 34", 0,
     "レコードが数値項目の途中で終わっています。\n入力レコードは 2件，出力レコードは 2件でした。\n",
     "00 05 00 00 41 00 05 00 00 42"},
    {"FramingFaultExitsWithOne", "length=1\nformat=bdw\ncode=LF\n",
     "00 0A 00 00 00 06 00 00 C1 C2 00 08 00 00 00 04", 1,
     "可変長レコードの長さ情報が不正です。（入力の 11 バイト目）\n入力レコードは 1件，出力レコードは 1件でした。\n",
     "C1 C2 0A"},
    {"IbmKanjiWarningsKeepSuccess", "length=6\n1,4,ibm930,sjis\n5,6,ibmk,sjis\n",
     "0E 45 41 45 72 EB", 0,
     "漢字の２バイト目がありません。空白とみなします。\n"
     "漢字コードが不正です。□とみなします。\n"
     "入力レコードは 1件，出力レコードは 1件でした。\n",
     "20 88 EA 20 81 A0"},
    {"BinaryTooLongRefused", "length=9\n1,9,bin,string\n", "00 00 00 00 00 00 00 00 01", 1,
     "バイナリの変換範囲が8バイトを超えています。\n変換指示データに誤りがあります。\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, Cli, testing::ValuesIn(CliCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// An empty path is not a wrong command line: it passes the argument count and is refused by the
// run itself, with a message of its own and status 1 instead of 2.
TEST(Cli, EmptyArgumentsReachTheirMessages) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=1\n");
  const std::string in = dir.Write("in.dat", "a");
  EXPECT_EQ(RunConvert(dir, {inst, in, ""}).Stderr, "出力ファイルの名称を指定してください。\n");
  EXPECT_EQ(RunConvert(dir, {inst, "", dir.Path("o")}).Stderr, "入力ファイルの名称を指定してください。\n");
  const auto result = RunConvert(dir, {"", in, dir.Path("o")});
  EXPECT_EQ(result.Stderr, "変換指示データを記述したファイルの名称を指定してください。\n");
  EXPECT_EQ(result.Status, 1);
}

TEST(Cli, WriteFailureExitsWithOne) {
  TTempDir dir;
  // /dev/full opens like a file and fails each write for lack of space, so the run gets past its
  // opening and fails while writing. No record counts follow the message.
  const auto result = RunConvert(dir, {dir.Write("inst.txt", "length=1\n"), dir.Write("in.dat", "ab"), "/dev/full"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Stderr, "出力ファイルに書き込めませんでした。\n");
}

TEST(Cli, UsageAndHelp) {
  TTempDir dir;
  for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"a", "b"},
                                std::vector<std::string>{"a", "b", "c", "d"}}) {
    const auto result = RunConvert(dir, arguments);
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Stderr.find("usage: qorv-convert"), std::string::npos);
    EXPECT_EQ(result.Stdout, "");
  }
  const auto help = RunConvert(dir, {"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Stdout.find("usage: qorv-convert INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE"), std::string::npos);
}

TEST(Cli, VersionIsTheProjectsVersion) {
  TTempDir dir;
  const auto result = RunConvert(dir, {"--version"});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Stdout, "qorv-convert " QORV_VERSION "\n");
  EXPECT_EQ(result.Stderr, "");
}

TEST(Cli, BundledSampleConverts) {
  TTempDir dir;
  const std::string samples = QORV_SAMPLES;
  const auto result = RunConvert(dir, {samples + "/sample.txt", samples + "/sample.dat", dir.Path("out.txt")});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Stderr, "入力レコードは 4件，出力レコードは 3件でした。\n");
  EXPECT_EQ(ReadFile(dir.Path("out.txt")), ReadFile(samples + "/sample-expected.txt"));
}

// Ctrl-C or kill in the middle of a run that reads a pipe: the run ends after the block it is
// reading or has just read, the output holding the whole records of the start of a full run, with
// the stopping message, the summary of those records and exit status 1.
TEST(Cli, StopSignalEndsTheRunAtABlock) {
  constexpr std::size_t Chunk = 256 << 10;  // the input read at a time
  constexpr std::size_t RecordLength = 10;
  // 786430 bytes, the largest multiple of 10 within three chunks, so the full run has no
  // incomplete record at its end and exits with 0.
  std::string data(3 * Chunk / RecordLength * RecordLength, '\0');  // whole records
  // The nine letters repeat against a record length of 10, so neighbouring records differ and a
  // shifted or skipped record shows in the comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(0xC1 + i % 9);
  const auto ignoredPipe = std::signal(SIGPIPE, SIG_IGN);  // the run may stop before taking it all
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(::strsignal(signal));
    TTempDir dir;
    const std::string inst = dir.Write("inst.txt", "length=10\ncode=LF\n1,10,ebc,jis\n");
    const auto full = RunConvert(dir, {inst, dir.Write("in.dat", data), dir.Path("full.out")});
    ASSERT_EQ(full.Status, 0);
    const test::TBytes whole = ReadFile(dir.Path("full.out"));

    const std::string fifo = dir.Path("in.fifo"), out = dir.Path("out.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Started by hand because RunConvert returns only after the child has ended, and the signal
    // needs its process number while it runs.
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int err = ::open(dir.Path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      ::execl(QORV_CONVERT, QORV_CONVERT, inst.c_str(), fifo.c_str(), out.c_str(), nullptr);
      ::_exit(127);
    }
    // Opening a FIFO for writing waits until the child has opened it for reading.
    const int pipe = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    // A write can take only part of the data, and fails once the run has closed its end. With
    // SIGPIPE ignored that is an error return, which just ends the feeding.
    auto feed = [&](std::size_t from, std::size_t size) {
      for (std::size_t done = 0; done < size;) {
        const ssize_t put = ::write(pipe, data.data() + from + done, size - done);
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
      }
    };
    feed(0, Chunk);
    // The first chunk's output fills a block, written before the next read.
    for (int wait = 0; wait < 1000 && !(std::filesystem::exists(out) && std::filesystem::file_size(out) > 0); ++wait)
      ::usleep(10'000);
    ::kill(pid, signal);
    // A run waiting in its second read gets the rest of that chunk. The 100 bytes more make 52438
    // whole records available, so a run that went on past the block would write more than the
    // 52428 allowed below.
    feed(Chunk, Chunk + 100);
    ::close(pipe);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The run must catch the signal and exit by itself; a child killed by it has no exit status to
    // compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);

    const test::TBytes err = ReadFile(dir.Path("stderr.txt"));
    const std::string stderrText(err.begin(), err.end());
    const test::TBytes stopped = ReadFile(out);
    const std::size_t records = stopped.size() / (RecordLength + 1);
    EXPECT_EQ(stopped.size() % (RecordLength + 1), 0u);
    // One chunk gives 26214 whole records and two give 52428; which of them depends on when the
    // signal arrives.
    EXPECT_TRUE(records == Chunk / RecordLength || records == 2 * Chunk / RecordLength) << records;
    EXPECT_EQ(test::HexString(stopped), test::HexString(test::TBytes(whole.begin(), whole.begin() + stopped.size())));
    EXPECT_EQ(stderrText, "変換を中止しました。\n入力レコードは " + std::to_string(records) + "件，出力レコードは " +
                              std::to_string(records) + "件でした。\n");
  }
  std::signal(SIGPIPE, ignoredPipe);
}

// The slice options as a driver uses them: the plan on standard output, a slice written at its
// place with its counts, and a malformed value refused as a wrong command line.
TEST(Cli, SliceOptionsForADriver) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=2\ncode=LF\n");
  const std::string in = dir.Write("in.dat", "abcdefg");
  const auto plan = RunConvert(dir, {"--plan-slices", "4", inst, in, dir.Path("out.dat")});
  EXPECT_EQ(plan.Status, 0);
  // Each line gives the start and end of a slice in the input, its whole records and its place in
  // the output. The second slice is written at 6 because the two records before it take 2 bytes
  // and a line feed each; its end takes in the odd seventh byte.
  EXPECT_EQ(plan.Stdout, "0 4 2 0\n4 7 1 6\n");
  EXPECT_EQ(plan.Stderr, "");

  const auto slice = RunConvert(dir, {"--slice=4:7", "--output-at", "6", "--counts", dir.Path("counts"), inst,
                                      in, dir.Path("out.dat")});
  // The last slice holds the byte after the last whole record: reported, and the slice fails.
  EXPECT_EQ(slice.Status, 1);
  EXPECT_EQ(slice.Stderr,
            "入力ファイルの最後に1レコードに満たないデータ（1 バイト）があります。変換しません。\n"
            "入力レコードは 1件，出力レコードは 1件でした。\n");
  EXPECT_EQ(ReadFile(dir.Path("counts")), Bytes("read=1 written=1 bytes=3 end=finished\n"));
  // The write at 6 leaves the first six bytes, the place of the other slice, as zeros, since the
  // file did not exist before.
  EXPECT_EQ(ReadFile(dir.Path("out.dat")), Bytes(std::string(6, '\0') + "ef\n"));

  const auto refused = RunConvert(dir, {"--slice", "3:", "--counts", dir.Path("counts"), inst, in,
                                        dir.Path("out.dat")});
  // The value 3: is well formed, so it is no wrong command line; it fails against the record
  // length of 2 from the instruction file. The counts file is still replaced, so old counts cannot
  // pass for those of this run.
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Stderr, "入力の開始位置がレコードの境目にありません。\n");
  EXPECT_EQ(ReadFile(dir.Path("counts")), Bytes("read=0 written=0 bytes=0 end=not-started\n"));

  for (const auto& arguments : {std::vector<std::string>{"--slice", "x:1", inst, in, "o"},
                                std::vector<std::string>{"--output-at=-3", inst, in, "o"},
                                std::vector<std::string>{"--slice", "6:4", inst, in, "o"},
                                std::vector<std::string>{"--plan-slices", "0", inst, in, "o"},
                                std::vector<std::string>{inst, in, "o", "--counts"}}) {
    const auto result = RunConvert(dir, arguments);
    EXPECT_EQ(result.Status, 2) << arguments[0];
  }
}

}  // namespace
}  // namespace qorv

namespace qorv {
namespace {

// Records of 6 bytes: a name at 1-2, a packed amount at 3-4, a zoned count at 5-6.
constexpr const char* FaultInstructions = "length=6\n1,2,ebc,jis\n3,4,pac,string\n5,6,zon,string\n";
// The comma in the second name makes the quotes necessary, in this map and again in the report. In
// the output a sign place precedes the digits, so two packed bytes with 3 digits take 4 columns
// and two zoned digits take 3.
constexpr const char* FaultMap =
    "field,input_start,input_end,output_start,output_end,code,target,decimals\n"
    "NAME,1,2,1,2,ebc,jis,\n"
    "\"AMOUNT,NET\",3,4,3,6,pac,string,0\n"
    "COUNT,5,6,7,9,zon,string,0\n";
// Converts without a warning to AA, 0123 and 012. The space at the end lets further hex be joined
// to it.
constexpr const char* GoodRecord = "C1 C1 12 3C F1 C2 ";

std::string ReportRows(const std::string& path) {
  const auto rows = ReadFile(path);
  return std::string(rows.begin(), rows.end());
}

TEST(CliReport, OneRowPerMessageWithItsPlace) {
  TTempDir dir;
  const std::string report = dir.Path("report.csv");
  // Offsets count from 0 in records of 6 bytes: the second record is at 6, the fourth at 18 and
  // the 3 bytes left over at 24. The packed field 1A 3B has a bad digit and a bad sign, which
  // gives two rows for one place.
  const auto result = RunConvert(
      dir, {"--report", report, "--map", dir.Write("map.csv", FaultMap), dir.Write("inst.txt", FaultInstructions),
            dir.Write("in.dat", Hex(std::string(GoodRecord) + "C1 C1 1A 3B F1 C2 " + GoodRecord +
                                    "C1 C1 12 3C C1 C2 C1 C1 12")),
            dir.Path("out.dat")});
  // The leftover bytes cause the 1; the field warnings alone leave a run at 0.
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(ReportRows(report),
            "kind,line,record,offset,columns,field,code,bytes,message\n"
            "field,,2,6,3-4,\"AMOUNT,NET\",pac,1A 3B,パック形式の数値桁のデータが不正です。０とみなします。\n"
            "field,,2,6,3-4,\"AMOUNT,NET\",pac,1A 3B,サイン桁の符号が不正です。正とみなします。\n"
            "field,,4,18,5-6,COUNT,zon,C1 C2,ゾーン形式の数値桁のデータが不正です。０とみなします。\n"
            "tail,,5,24,,,,C1 C1 12,入力ファイルの最後に1レコードに満たないデータ（3 バイト）があります。変換しません。\n"
            "run,,,,,,,,入力レコードは 4件，出力レコードは 4件でした。\n");
  // The messages shown are those of a run without a report.
  const auto plain = RunConvert(dir, {dir.Path("inst.txt"), dir.Path("in.dat"), dir.Path("out2.dat")});
  EXPECT_EQ(result.Stderr, plain.Stderr);
  EXPECT_EQ(ReadFile(dir.Path("out.dat")), ReadFile(dir.Path("out2.dat")));
}

TEST(CliReport, CheckRowsNameTheLineAndItsText) {
  TTempDir dir;
  const std::string report = dir.Path("report.csv");
  const std::string out = dir.Write("out.dat", "yesterday");
  // Lines count from 1 with the length line included. Columns 5 to 8 pass the end of a 6-byte
  // record, and 2 to 3 share column 2 with the first range. The carriage returns do not appear in
  // the quoted text.
  const auto result = RunConvert(
      dir, {"--report", report, dir.Write("inst.txt", "length=6\r\n1,2,ebc,jis\r\n5,8,pac,string,2\r\n2,3,ebc,jis\r\n"),
            dir.Write("in.dat", "abcdef"), out});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(ReportRows(report),
            "kind,line,record,offset,columns,field,code,bytes,message\n"
            "check,3,,,5-8,,pac,\"5,8,pac,string,2\",変換範囲がレコードの外にあります。\n"
            "check,4,,,2-3,,ebc,\"2,3,ebc,jis\",変換範囲が重複しています。\n"
            "run,,,,,,,,変換指示データに誤りがあります。\n");
  EXPECT_EQ(ReadFile(out), Bytes("yesterday"));  // refused before its record loop
}

// In a variable-length file a field's row names the record by its number and the offset of its
// RDW; a record that ends inside a number range has the bytes it holds of it.
TEST(CliReport, VariableLengthRecordsByTheirDescriptors) {
  TTempDir dir;
  const std::string report = dir.Path("report.csv");
  // Each full record takes 4 bytes of descriptor and 6 of data, so the second starts at 10 and the
  // third at 20. The third ends after one byte of the packed range; the zoned range it never
  // reaches gives no row.
  const auto result = RunConvert(
      dir, {"--report", report, dir.Write("inst.txt", std::string("format=rdw\n") + FaultInstructions),
            dir.Write("in.dat", Hex("00 0A 00 00 " + std::string(GoodRecord) + "00 0A 00 00 C1 C1 1A 3C F1 C2 " +
                                    "00 07 00 00 C1 C1 12")),
            dir.Path("out.dat")});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(ReportRows(report),
            "kind,line,record,offset,columns,field,code,bytes,message\n"
            "field,,2,10,3-4,,pac,1A 3C,パック形式の数値桁のデータが不正です。０とみなします。\n"
            "field,,3,20,3-4,,pac,12,レコードが数値項目の途中で終わっています。\n"
            "run,,,,,,,,入力レコードは 3件，出力レコードは 3件でした。\n");
}

// The places of a report and a check count records from the start of the whole file.
TEST(CliReport, NotWithASlice) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=2\n"), in = dir.Write("in.dat", "abcd");
  EXPECT_EQ(RunConvert(dir, {"--slice", "0:2", "--report", dir.Path("r.csv"), inst, in, dir.Path("o")}).Status, 2);
  EXPECT_EQ(RunConvert(dir, {"--check", "--slice", "0:2", inst, in}).Status, 2);
}

TEST(CliReport, ReportNamingAFileOfTheRunIsRefused) {
  TTempDir dir;
  const std::string in = dir.Write("in.dat", "abcdef");
  const auto result = RunConvert(dir, {"--report", in, dir.Write("inst.txt", "length=6\n"), in, dir.Path("out.dat")});
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(ReadFile(in), Bytes("abcdef"));
}

TEST(CliCheck, TableOfFaultsAndNothingWritten) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", FaultInstructions);
  const std::string map = dir.Write("map.csv", FaultMap);
  const std::string out = dir.Write("out.dat", "yesterday");
  // In the faults row records 2 and 3 both have the digit A in the packed field, counted together
  // as 2, while only record 2 has the bad sign B and the bad zone C. Bytes left over fail a check
  // even where no field is at fault.
  struct TCase {
    const char* Name;
    std::string Input;  // hex
    int Status;
    const char* Table;
  } cases[] = {
      {"Clean", std::string(GoodRecord) + GoodRecord, 0,
       "columns\tfield\tcode\tfaults\tmessage\nrecords\t2\nbytes left over\t0\n"},
      {"Faults", std::string(GoodRecord) + "C1 C1 1A 3B C1 C2 C1 C1 1A 3C F1 C2", 1,
       "columns\tfield\tcode\tfaults\tmessage\n"
       "3-4\tAMOUNT,NET\tpac\t2\tパック形式の数値桁のデータが不正です。０とみなします。\n"
       "3-4\tAMOUNT,NET\tpac\t1\tサイン桁の符号が不正です。正とみなします。\n"
       "5-6\tCOUNT\tzon\t1\tゾーン形式の数値桁のデータが不正です。０とみなします。\n"
       "records\t3\nbytes left over\t0\n"},
      {"LeftOver", std::string(GoodRecord) + "C1", 1,
       "columns\tfield\tcode\tfaults\tmessage\nrecords\t1\nbytes left over\t1\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string in = dir.Write("in.dat", Hex(c.Input));
    const auto result = RunConvert(dir, {"--check", "--map", map, inst, in});
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_EQ(result.Stdout, c.Table);
    EXPECT_NE(result.Stderr.find("でした。\n"), std::string::npos);
    EXPECT_EQ(ReadFile(out), Bytes("yesterday"));
  }
  // Refused instructions: their messages, and no table.
  const auto refused = RunConvert(dir, {"--check", dir.Write("bad.txt", "length=0\n"), dir.Path("in.dat")});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Stdout, "");
  // A check takes two paths, not three.
  EXPECT_EQ(RunConvert(dir, {"--check", inst, dir.Path("in.dat"), out}).Status, 2);
  EXPECT_EQ(ReadFile(out), Bytes("yesterday"));
}

TEST(CliStrict, WarningsFailTheRunOnlyWithStrict) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", FaultInstructions);
  const std::string clean = dir.Write("clean.dat", Hex(GoodRecord));
  // The sign A is taken as positive, so the bytes written are those of a good amount.
  const std::string faulty = dir.Write("faulty.dat", Hex("C1 C1 12 3A F1 C2"));
  const std::string out = dir.Path("out.dat");
  EXPECT_EQ(RunConvert(dir, {inst, faulty, out}).Status, 0);
  EXPECT_EQ(RunConvert(dir, {"--strict", inst, faulty, out}).Status, 1);
  EXPECT_EQ(ReadFile(out), Hex("41 41 30 31 32 33 30 31 32"));  // still converted and written
  EXPECT_EQ(RunConvert(dir, {"--strict", inst, clean, out}).Status, 0);
  EXPECT_EQ(RunConvert(dir, {inst, "--strict", clean, out}).Status, 0);
}

// Data left over at the end fails the run without --strict, but the whole record before it is
// still written.
TEST(CliStrict, IncompleteLastRecordExitsWithOne) {
  TTempDir dir;
  const auto result =
      RunConvert(dir, {dir.Write("inst.txt", "length=4\n"), dir.Write("in.dat", "abcdef"), dir.Path("out.dat")});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Stderr,
            "入力ファイルの最後に1レコードに満たないデータ（2 バイト）があります。変換しません。\n"
            "入力レコードは 1件，出力レコードは 1件でした。\n");
  EXPECT_EQ(ReadFile(dir.Path("out.dat")), Bytes("abcd"));
}

}  // namespace
}  // namespace qorv

namespace qorv {
namespace {

// The bundled sample into the PC and back: the records the selector keeps, which convert to the
// same PC file again.
TEST(CliToHost, BundledSampleGoesBackToTheHost) {
  TTempDir dir;
  const std::string samples = QORV_SAMPLES;
  const std::string pc = samples + "/sample-expected.txt";
  const auto back = RunConvert(dir, {"--to-host", samples + "/sample.txt", pc, dir.Path("host.dat")});
  EXPECT_EQ(back.Status, 0);
  EXPECT_EQ(back.Stderr, "入力レコードは 3件，出力レコードは 3件でした。\n");
  const auto again = RunConvert(dir, {samples + "/sample.txt", dir.Path("host.dat"), dir.Path("again.txt")});
  EXPECT_EQ(again.Status, 0);
  // The PC files are compared, not the host files: the record not selected the first time is gone,
  // so host.dat has three records where sample.dat has four.
  EXPECT_EQ(ReadFile(dir.Path("again.txt")), ReadFile(pc));
}

TEST(CliToHost, StrictReportAndRefusal) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=4\ncode=LF\n1,2,ebc,jis\n3,4,pac,string\n");
  const std::string report = dir.Path("report.csv");
  // In the PC file the packed field takes columns 3 to 6, a sign place and three digits: 0012
  // becomes 01 2C. The second line starts at offset 7, after six characters and a line feed. It is
  // short, so its xx is filled with blanks to 78 78 20 20 and, not being a number, becomes zero,
  // 00 0C.
  const auto strict = RunConvert(dir, {"--to-host", "--strict", "--report", report, inst,
                                       dir.Write("pc.txt", "AB0012\nCDxx\n"), dir.Path("host.dat")});
  EXPECT_EQ(strict.Status, 1);
  EXPECT_EQ(ReportRows(report),
            "kind,line,record,offset,columns,field,code,bytes,message\n"
            "field,,2,7,3-6,,pac,78 78 20 20,数値ではありません。０とみなします。（xx）\n"
            "run,,,,,,,,入力レコードは 2件，出力レコードは 2件でした。\n");
  EXPECT_EQ(ReadFile(dir.Path("host.dat")), Hex("C1 C2 01 2C C3 C4 00 0C"));
  const auto check = RunConvert(dir, {"--to-host", "--check", inst, dir.Path("pc.txt")});
  EXPECT_EQ(check.Status, 1);
  const auto refused = RunConvert(dir, {"--to-host", dir.Write("bad.txt", "length=4\n1,4,ebc,sjis\n"),
                                        dir.Path("pc.txt"), dir.Path("host.dat")});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Stderr, "この変換はホストのレコードに戻せません。\n変換指示データに誤りがあります。\n");
  // Still the records of the first run: the refused one must not have touched the file.
  EXPECT_EQ(ReadFile(dir.Path("host.dat")), Hex("C1 C2 01 2C C3 C4 00 0C"));
}

}  // namespace
}  // namespace qorv

namespace qorv {
namespace {

// The text of the run back goes through the byte loops of the kernel level: each level forced
// writes and shows what the plain loops do, bytes without a host code included.
TEST(CliToHost, EveryKernelLevelGivesThePlainLevelsBytes) {
  TTempDir dir;
  std::string pc;
  // Each line has 100 characters for a record of 103, so the last three columns are missing. The
  // byte values stay within 0x20 to 0xDF, which keeps line feeds out of the data, and the shift of
  // 7 per line moves them to other columns.
  for (int line = 0; line < 40; ++line) {
    for (int i = 0; i < 100; ++i) pc += static_cast<char>(0x20 + (line * 7 + i * 13) % 0xC0);
    pc += '\n';
  }
  // The ranges are 3, 67 and 33 bytes wide, not multiples of the 32 and 64 bytes of an AVX2 or
  // AVX-512 register, so bytes remain after the full vectors.
  const std::string inst = dir.Write("inst.txt", "length=103\ncode=LF\n1,3,ebc,jis\n4,70,ebck,jis\n71,103,ebca,jis\n");
  const std::string pcPath = dir.Write("pc.txt", pc);
  ::setenv("QORV_KERNELS", "plain", 1);
  // The child inherits the environment, so QORV_KERNELS set in this process picks the level of the
  // run.
  const auto plain = RunConvert(dir, {"--to-host", inst, pcPath, dir.Path("plain.dat")});
  EXPECT_EQ(plain.Status, 0);
  // Without this the comparison could pass on text that has a host code throughout, leaving the
  // replacement of unknown characters untried.
  EXPECT_NE(plain.Stderr.find("ホストのコードにない文字です。"), std::string::npos);
  for (const char* level : {"avx2", "avx512"}) {
    SCOPED_TRACE(level);
    ::setenv("QORV_KERNELS", level, 1);
    const auto run = RunConvert(dir, {"--to-host", inst, pcPath, dir.Path("level.dat")});
    EXPECT_EQ(run.Status, plain.Status);
    EXPECT_EQ(run.Stderr, plain.Stderr);
    EXPECT_EQ(ReadFile(dir.Path("level.dat")), ReadFile(dir.Path("plain.dat")));
  }
  ::unsetenv("QORV_KERNELS");
}

}  // namespace
}  // namespace qorv
