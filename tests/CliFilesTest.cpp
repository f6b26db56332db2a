// SPDX-License-Identifier: Apache-2.0
// qorv-convert and the user's files: no file the run reads or writes is replaced by another it
// writes, whatever path or link names it; the report reads no more of the instruction file than
// the run, in bounded memory; a report row names the field and place of each fault.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace qorv {
namespace {

using test::Bytes;
using test::Hex;
using test::ReadFile;
using test::TTempDir;

test::TCommandResult RunConvert(const TTempDir& dir, const std::vector<std::string>& arguments) {
  return test::RunCommand(dir, QORV_CONVERT, arguments);
}

// Runs qorv-convert with at most `kib` KiB of address space, as a shell's ulimit sets it. Under
// AddressSanitizer, whose shadow memory needs far more address space than any cap, it runs
// without one: the release build's run checks the bound, this one the messages and files.
test::TCommandResult RunConvertWithin(const TTempDir& dir, int kib, const std::vector<std::string>& arguments) {
#if defined(__SANITIZE_ADDRESS__)
  static_cast<void>(kib);
  std::string command = "exec \"$0\" \"$@\"";
#else
  std::string command = "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"";
#endif
  std::vector<std::string> shell{"-c", command, QORV_CONVERT};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return test::RunCommand(dir, "/bin/sh", shell);
}

std::string Text(const test::TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each row: a run whose file it writes (the report, the counts, the output) names a file it reads
// or another it writes, by the same path, another spelling, a hard link or a symbolic link. The
// run is refused before anything is written: status 2, and every file as it was.
TEST(CliRunFiles, AFileWrittenIsNoOtherFileOfTheRun) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Arguments;  // "@name" stands for the path of file `name` in the folder
    const char* Message;
  } cases[] = {
      {"CountsOnTheInput", {"--counts", "@in.dat", "@inst.txt", "@in.dat", "@out.dat"}, "the counts file"},
      {"CountsOnTheInstructions", {"--counts", "@inst.txt", "@inst.txt", "@in.dat", "@out.dat"}, "the counts file"},
      {"CountsOnTheOutput", {"--counts", "@out.dat", "@inst.txt", "@in.dat", "@out.dat"}, "the counts file"},
      {"CountsThroughAHardLink", {"--counts", "@hard-in", "@inst.txt", "@in.dat", "@out.dat"}, "the counts file"},
      {"CountsThroughASymlink", {"--counts", "@link-out", "@inst.txt", "@in.dat", "@out.dat"}, "the counts file"},
      {"CountsOnAnOutputNotMadeYet", {"--counts", "@./new-out.dat", "@inst.txt", "@in.dat", "@new-out.dat"},
       "the counts file"},
      {"ReportOnAnOutputNotMadeYet", {"--report", "@new.csv", "@inst.txt", "@in.dat", "@sub/../new.csv"},
       "the report"},
      {"ReportOnTheMap", {"--report", "@map.csv", "--map", "@map.csv", "@inst.txt", "@in.dat", "@out.dat"},
       "the report"},
      {"ReportOnAHardLinkOfTheMap", {"--report", "@hard-map", "--map", "@map.csv", "@inst.txt", "@in.dat", "@out.dat"},
       "the report"},
      {"ReportThroughASymlinkToTheInput", {"--report", "@link-in", "@inst.txt", "@in.dat", "@out.dat"}, "the report"},
      {"ReportThroughADanglingSymlinkToTheOutput",
       {"--report", "@link-new-out", "@inst.txt", "@in.dat", "@new-out.dat"}, "the report"},
      {"OutputOnTheMap", {"--report", "@r.csv", "--map", "@map.csv", "@inst.txt", "@in.dat", "@map.csv"},
       "the output"},
      {"CheckReportOnTheMap", {"--check", "--report", "@hard-map", "--map", "@map.csv", "@inst.txt", "@in.dat"},
       "the report"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string inst = dir.Write("inst.txt", "length=2\n1,2,ebc,jis\n");
    const std::string in = dir.Write("in.dat", Hex("C1 C2"));
    const std::string out = dir.Write("out.dat", "yesterday");
    const std::string map = dir.Write("map.csv", "field,input_start,input_end\nAB,1,2\n");
    ASSERT_EQ(::link(in.c_str(), dir.Path("hard-in").c_str()), 0);
    ASSERT_EQ(::link(map.c_str(), dir.Path("hard-map").c_str()), 0);
    ASSERT_EQ(::symlink("out.dat", dir.Path("link-out").c_str()), 0);
    ASSERT_EQ(::symlink(in.c_str(), dir.Path("link-in").c_str()), 0);
    ASSERT_EQ(::symlink("new-out.dat", dir.Path("link-new-out").c_str()), 0);
    std::vector<std::string> arguments;
    for (const std::string& a : c.Arguments) arguments.push_back(a[0] == '@' ? dir.Path(a.substr(1)) : a);
    const auto result = RunConvert(dir, arguments);
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Stderr.rfind(std::string("qorv-convert: ") + c.Message, 0), 0u) << result.Stderr;
    EXPECT_EQ(ReadFile(in), Hex("C1 C2"));
    EXPECT_EQ(ReadFile(inst), Bytes("length=2\n1,2,ebc,jis\n"));
    EXPECT_EQ(ReadFile(out), Bytes("yesterday"));
    EXPECT_EQ(ReadFile(map), Bytes("field,input_start,input_end\nAB,1,2\n"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new-out.dat")));
  }
  // Files of their own are taken, a link to a file of its own too.
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "length=2\n");
  const std::string in = dir.Write("in.dat", "ab");
  ASSERT_EQ(::symlink("counts.txt", dir.Path("link-counts").c_str()), 0);
  const auto accepted = RunConvert(dir, {"--counts", dir.Path("link-counts"), inst, in, dir.Path("out.dat")});
  EXPECT_EQ(accepted.Status, 0);
  EXPECT_EQ(ReadFile(dir.Path("counts.txt")), Bytes("read=1 written=1 bytes=2 end=finished\n"));
  EXPECT_EQ(ReadFile(in), Bytes("ab"));
  // A device holds no file to lose: the output and the counts may both go to /dev/null.
  EXPECT_EQ(RunConvert(dir, {"--counts", "/dev/null", inst, in, "/dev/null"}).Status, 0);
}

// The report reads the instruction file as the run does, in the same bounded memory: 1 MiB of
// NUL bytes without a line feed, or /dev/zero, give the run's own messages, a report of a few
// rows each quoting at most 256 bytes of the line, and no death by an exception.
TEST(CliReport, InstructionFileReadWithTheRunsCaps) {
  TTempDir dir;
  const std::string in = dir.Write("in.dat", "ab");
  const std::string zeros = dir.Write("zeros.txt", std::string(1 << 20, '\0'));
  for (const std::string& inst : {zeros, std::string("/dev/zero")}) {
    SCOPED_TRACE(inst);
    const auto plain = RunConvertWithin(dir, 262144, {inst, in, dir.Path("out.dat")});
    const std::string report = dir.Path("report.csv");
    const auto reported = RunConvertWithin(dir, 262144, {"--report", report, inst, in, dir.Path("out.dat")});
    EXPECT_EQ(reported.Status, 1);
    EXPECT_EQ(reported.Stderr, plain.Stderr);
    EXPECT_NE(reported.Stderr.find("変換指示データが９９を超えました。"), std::string::npos);
    const std::string rows = Text(ReadFile(report));
    EXPECT_LT(rows.size(), std::size_t{512} << 10);  // a row per message, each cut
    std::size_t longest = 0;
    for (std::size_t at = 0, end; at < rows.size(); at = end + 1) {
      end = rows.find('\n', at);
      if (end == std::string::npos) end = rows.size();
      longest = std::max(longest, end - at);
    }
    EXPECT_LT(longest, 256u + 200u);
  }
}

// A pipe of records in one extended block that claims 2 GiB, 192 MiB of records long: the run
// holds a record at a time, within the address space a run from a file needs.
TEST(CliRunFiles, APipeOfOneHugeBlockInBoundedMemory) {
  TTempDir dir;
  const std::string fifo = dir.Path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  constexpr int Chunks = 192;
  std::signal(SIGPIPE, SIG_IGN);  // a run that dies leaves the feeder a write that fails, not a signal
  std::thread feeder([&] {
    // The run opens the FIFO to read; one that never does (it died first) ends the wait after a
    // while instead of holding the test.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 3000; ++tries) {
      fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string records;
    for (int i = 0; i < 65536; ++i) records += std::string("\x00\x10\x00\x00", 4) + "record000001";
    bool written = ::write(fd, "\xFF\xFF\xFF\xFF", 4) == 4;
    for (int i = 0; i < Chunks && written; ++i)
      written = ::write(fd, records.data(), records.size()) == static_cast<ssize_t>(records.size());
    ::close(fd);
  });
  const auto result = RunConvertWithin(
      dir, 131072, {dir.Write("inst.txt", "length=12\nformat=bdw\ncode=LF\n"), fifo, dir.Path("out.dat")});
  feeder.join();
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Stderr, "可変長レコードの長さ情報が不正です。（入力の 1 バイト目）\n入力レコードは " +
                               std::to_string(Chunks * 65536) + "件，出力レコードは " +
                               std::to_string(Chunks * 65536) + "件でした。\n");
  EXPECT_EQ(std::filesystem::file_size(dir.Path("out.dat")), std::uintmax_t{Chunks} * 65536 * 13);
}

// A full disk: a tmpfs of 64 KiB (where this may mount one) takes part of the output; what is
// left ends with the last record written whole, and the run says so, exit 1.
TEST(CliRunFiles, AFullDiskLeavesWholeRecords) {
  TTempDir dir;
  const std::string disk = dir.Path("disk");
  std::filesystem::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  std::string fixed, variable;
  for (int i = 0; i < 6000; ++i) {
    const std::string data = "record" + std::to_string(100000 + i) + std::string(static_cast<std::size_t>(i % 29), '.');
    fixed += data.substr(0, 12);
    variable += std::string{'\0', static_cast<char>(data.size() + 4), '\0', '\0'} + data;
  }
  struct TCase {
    const char* Name;
    const char* Instructions;
    const std::string& Input;
  } cases[] = {
      {"Fixed", "length=12\ncode=CR,LF\n", fixed},
      {"VariableWithLineEnds", "length=12\nformat=rdw\ncode=LF\n", variable},
      {"VariableWithRdws", "length=12\nformat=rdw\n", variable},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string out = disk + "/out.dat";
    const auto result = RunConvert(dir, {dir.Write("inst.txt", c.Instructions), dir.Write("in.dat", c.Input), out});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Stderr, "出力ファイルに書き込めませんでした。\n");
    const test::TBytes output = ReadFile(out);
    EXPECT_GT(output.size(), std::size_t{60} << 10);
    if (c.Name == std::string("Fixed")) {
      EXPECT_EQ(output.size() % 14, 0u);
    } else if (c.Name == std::string("VariableWithRdws")) {
      std::size_t at = 0;
      while (at + 4 <= output.size()) at += static_cast<std::size_t>(output[at] << 8 | output[at + 1]);
      EXPECT_EQ(at, output.size());
    } else {
      ASSERT_FALSE(output.empty());
      EXPECT_EQ(output.back(), '\n');
    }
    std::filesystem::remove(out);
  }
  EXPECT_EQ(::umount(disk.c_str()), 0);
}

// Two PIC G(1) fields A and B that qorv-copybook merged into one range: each row of a bad pair
// names the field that holds it, in the order the run shows them.
TEST(CliReport, AFaultInAMergedRangeNamesItsField) {
  TTempDir dir;
  const std::string report = dir.Path("report.csv");
  const auto result = RunConvert(
      dir, {"--report", report, "--map",
            dir.Write("map.csv", "field,input_start,input_end,output_start,output_end,code,target,decimals\n"
                                 "A,1,2,1,2,ibmk,sjis,\nB,3,4,3,4,ibmk,sjis,\n"),
            dir.Write("inst.txt", "length=4\n1,4,ibmk,sjis\n"),
            dir.Write("in.dat", Hex("40 40 FF FF  FF FF 40 40  FF FF FF FF  40 40 40 40")), dir.Path("out.dat")});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(Text(ReadFile(report)),
            "kind,line,record,offset,columns,field,code,bytes,message\n"
            "field,,1,0,1-4,B,ibmk,40 40 FF FF,漢字コードが不正です。□とみなします。\n"
            "field,,2,4,1-4,A,ibmk,FF FF 40 40,漢字コードが不正です。□とみなします。\n"
            "field,,3,8,1-4,A,ibmk,FF FF FF FF,漢字コードが不正です。□とみなします。\n"
            "field,,3,8,1-4,B,ibmk,FF FF FF FF,漢字コードが不正です。□とみなします。\n"
            "run,,,,,,,,入力レコードは 4件，出力レコードは 4件でした。\n");
  // The table of a check counts them by the field at fault.
  const auto check = RunConvert(dir, {"--check", "--map", dir.Path("map.csv"), dir.Path("inst.txt"), dir.Path("in.dat")});
  EXPECT_EQ(check.Status, 1);
  EXPECT_EQ(check.Stdout,
            "columns\tfield\tcode\tfaults\tmessage\n"
            "1-4\tB\tibmk\t2\t漢字コードが不正です。□とみなします。\n"
            "1-4\tA\tibmk\t2\t漢字コードが不正です。□とみなします。\n"
            "records\t4\nbytes left over\t0\n");
}

// A descriptor at fault: its row has the record it would have been and the descriptor's offset
// (from 0, as every offset of the report; the message counts from 1).
TEST(CliReport, AFramingFaultHasItsRecordAndOffset) {
  TTempDir dir;
  const std::string report = dir.Path("report.csv");
  const auto result = RunConvert(dir, {"--report", report, dir.Write("inst.txt", "length=1\nformat=rdw\n"),
                                       dir.Write("in.dat", Hex("00 05 00 00 C1 00 06 00 00 C2 00 09 00 00")),
                                       dir.Path("out.dat")});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(Text(ReadFile(report)),
            "kind,line,record,offset,columns,field,code,bytes,message\n"
            "framing,,3,11,,,,,可変長レコードの長さ情報が不正です。（入力の 12 バイト目）\n"
            "run,,,,,,,,入力レコードは 2件，出力レコードは 2件でした。\n");
}

}  // namespace
}  // namespace qorv
