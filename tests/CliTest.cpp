// qorv-convert end to end: exit statuses, standard error lines, nothing on standard output.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

struct TCommandResult {
  int Status = -1;
  std::string Stdout;
  std::string Stderr;
};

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
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto out = ReadFile(outPath), err = ReadFile(errPath);
  result.Stdout.assign(out.begin(), out.end());
  result.Stderr.assign(err.begin(), err.end());
  return result;
}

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
    {"BinaryTooLongRefused", "length=9\n1,9,bin,string\n", "00 00 00 00 00 00 00 00 01", 1,
     "バイナリの変換範囲が8バイトを超えています。\n変換指示データに誤りがあります。\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, Cli, testing::ValuesIn(CliCases),
                         [](const auto& info) { return std::string(info.param.Name); });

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

// The slice options as a driver uses them: the plan on standard output, a slice written at its
// place with its counts, and a malformed value refused as a wrong command line.
TEST(Cli, SliceOptionsForADriver) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=2\ncode=LF\n");
  const std::string in = dir.Write("in.dat", "abcdefg");
  const auto plan = RunConvert(dir, {"--plan-slices", "4", inst, in, dir.Path("out.dat")});
  EXPECT_EQ(plan.Status, 0);
  EXPECT_EQ(plan.Stdout, "0 4 2 0\n4 7 1 6\n");
  EXPECT_EQ(plan.Stderr, "");

  const auto slice = RunConvert(dir, {"--slice=4:7", "--output-at", "6", "--counts", dir.Path("counts"), inst,
                                      in, dir.Path("out.dat")});
  EXPECT_EQ(slice.Status, 0);
  EXPECT_EQ(slice.Stderr, "入力レコードは 1件，出力レコードは 1件でした。\n");
  EXPECT_EQ(ReadFile(dir.Path("counts")), Bytes("read=1 written=1 bytes=3 end=finished\n"));
  EXPECT_EQ(ReadFile(dir.Path("out.dat")), Bytes(std::string(6, '\0') + "ef\n"));

  const auto refused = RunConvert(dir, {"--slice", "3:", "--counts", dir.Path("counts"), inst, in,
                                        dir.Path("out.dat")});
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
