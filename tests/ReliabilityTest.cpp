// SPDX-License-Identifier: Apache-2.0
// Hostile and unusual input: files beyond 4 GiB, pipes, binary instruction files, long lines.
// Each ends with its message, and nothing that was read is lost.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TableOptions.h"
#include "ToHost.h"
#include "records/RecordLoops.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Bytes;
using test::ReadFile;
using test::SummaryText;
using test::TBytes;
using test::TRecordingHost;
using test::TTempDir;
using TMessages = std::vector<std::string>;

TEST(Reliability, SparseInputBeyondFourGibibytes) {
  // 858,994 records of 5000 bytes: 4,294,970,000 bytes, just past 2^32. Only the last record
  // carries the key, so the run reads everything and writes one record.
  constexpr long long Records = 858994, Length = 5000, Size = Records * Length;
  TTempDir dir;
  const std::string in = dir.Path("big.dat");
  const int fd = ::open(in.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, Size), 0);
  const unsigned char key = 0xFF;
  ASSERT_EQ(::pwrite(fd, &key, 1, Size - Length), 1);
  ::close(fd);

  TRecordingHost host;
  const std::string out = dir.Path("out.dat");
  const auto status = RunConversion(out, in, dir.Write("inst.txt", "length=5000\ncode=LF\nselect=1,1,ff\n"), host);
  EXPECT_EQ(status, TRunStatus::Completed);
  EXPECT_EQ(host.Messages, TMessages{SummaryText(Records, 1)});
  ASSERT_EQ(host.Progress.size(), static_cast<std::size_t>(Records / 100 + 1));
  for (std::size_t k = 0; k + 1 < host.Progress.size(); ++k) {
    const long long handled = static_cast<long long>(k + 1) * 100 * Length;
    ASSERT_EQ(host.Progress[k], handled * 100 / Size) << k;
  }
  EXPECT_EQ(host.Progress.back(), 100);
  EXPECT_EQ(std::filesystem::file_size(out), static_cast<std::uintmax_t>(Length + 1));
}

// A file in memory (/dev/shm) where it has room, else in `dir`, removed at the end: the pages
// written into a sparse file of many descriptors then never go to a disk.
class TScratchFile {
 public:
  explicit TScratchFile(const TTempDir& dir) {
    struct statvfs shm {};
    if (::statvfs("/dev/shm", &shm) == 0 &&
        static_cast<unsigned long long>(shm.f_bavail) * shm.f_frsize > (2ULL << 30)) {
      std::string pattern = "/dev/shm/qorv-test-XXXXXX";
      const int fd = ::mkstemp(pattern.data());
      if (fd >= 0) {
        ::close(fd);
        Path = pattern;
        return;
      }
    }
    Path = dir.Path("scratch.dat");
  }
  ~TScratchFile() { ::unlink(Path.c_str()); }
  std::string Path;
};

TEST(Reliability, SparseRdwInputBeyondFourGibibytes) {
  // 131,105 records of 32,756 bytes after their RDWs (4,294,999,800 bytes), then an RDW whose
  // record runs past the end: the fault's offset lies past 2^32. Only the last whole record
  // carries the key.
  constexpr long long Records = 131105, Framed = 32760, Whole = Records * Framed, Size = Whole + 10;
  TTempDir dir;
  const TScratchFile scratch(dir);
  const std::string& in = scratch.Path;
  const int fd = ::open(in.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, Size), 0);
  const unsigned char rdw[4] = {0x7F, 0xF8, 0x00, 0x00};  // 32,760
  for (long long r = 0; r <= Records; ++r) ASSERT_EQ(::pwrite(fd, rdw, 4, r * Framed), 4);
  const unsigned char key = 0xFF;
  ASSERT_EQ(::pwrite(fd, &key, 1, Whole - Framed + 4), 1);
  ::close(fd);

  TRecordingHost host;
  const std::string out = dir.Path("out.dat");
  const auto status =
      RunConversion(out, in, dir.Write("inst.txt", "length=5000\nformat=rdw\ncode=LF\nselect=1,1,ff\n"), host);
  EXPECT_EQ(status, TRunStatus::Failed);
  EXPECT_EQ(host.Messages, (TMessages{"可変長レコードの長さ情報が不正です。（入力の 4294999801 バイト目）",
                                      SummaryText(Records, 1)}));
  ASSERT_EQ(host.Progress.size(), static_cast<std::size_t>(Records / 100 + 1));
  for (std::size_t k = 0; k + 1 < host.Progress.size(); ++k) {
    const long long handled = static_cast<long long>(k + 1) * 100 * Framed;
    ASSERT_EQ(host.Progress[k], handled * 100 / Size) << k;
  }
  EXPECT_EQ(std::filesystem::file_size(out), static_cast<std::uintmax_t>(Framed - 4 + 1));
}

TEST(Reliability, PipeInputIsConvertedWhole) {
  // A pipe reads as a file of size 0: the run must not divide by it, and must read to its end.
  TTempDir dir;
  const std::string fifo = dir.Path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread feeder([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    for (int i = 0; i < 250; ++i) {
      const std::string record = "record" + std::to_string(1000 + i);  // 10 bytes
      ASSERT_EQ(::write(fd, record.data(), record.size()), 10);
    }
    ::close(fd);
  });
  TRecordingHost host;
  const std::string out = dir.Path("out.dat");
  const auto status = RunConversion(out, fifo, dir.Write("inst.txt", "length=10\n"), host);
  feeder.join();
  EXPECT_EQ(status, TRunStatus::Completed);
  EXPECT_EQ(host.Messages, TMessages{SummaryText(250, 250)});
  EXPECT_EQ(host.Progress, std::vector<int>{100});
  const TBytes output = ReadFile(out);
  ASSERT_EQ(output.size(), 2500u);
  EXPECT_EQ(TBytes(output.end() - 10, output.end()), Bytes("record1249"));
}

TEST(Reliability, PipeOfBlocksIsTakenBlockByBlock) {
  // A pipe has no size: each block is held whole before its records are converted, so the last
  // block, which runs past the end, gives none of its records. 300 blocks of two records of 10
  // bytes: 32 bytes a block.
  TTempDir dir;
  const std::string fifo = dir.Path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread feeder([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    const std::string block = std::string("\x00\x20\x00\x00\x00\x0E\x00\x00", 8) + "record0001" +
                              std::string("\x00\x0E\x00\x00", 4) + "record0002";
    for (int i = 0; i < 300; ++i) ASSERT_EQ(::write(fd, block.data(), block.size()), 32);
    ASSERT_EQ(::write(fd, block.data(), 20), 20);
    ::close(fd);
  });
  TRecordingHost host;
  const std::string out = dir.Path("out.dat");
  const auto status = RunConversion(out, fifo, dir.Write("inst.txt", "length=10\nformat=bdw\ncode=LF\n"), host);
  feeder.join();
  EXPECT_EQ(status, TRunStatus::Failed);
  EXPECT_EQ(host.Messages, (TMessages{"可変長レコードの長さ情報が不正です。（入力の 9601 バイト目）",
                                      SummaryText(600, 600)}));
  EXPECT_EQ(host.Progress, std::vector<int>{100});
  EXPECT_EQ(std::filesystem::file_size(out), 600u * 11);
}

TEST(Reliability, PipeOfAnExtendedBlockIsWalkedRecordByRecord) {
  // An extended BDW may claim 2 GiB: from a pipe such a block is not held whole but walked as it
  // comes, so the run holds a record at a time. The file ends inside the block: its records up to
  // there are converted, and the fault is the BDW's, as from a file. 100,000 records of 10 bytes.
  TTempDir dir;
  const std::string fifo = dir.Path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread feeder([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_EQ(::write(fd, "\xFF\xFF\xFF\xFF", 4), 4);
    std::string records;
    for (int i = 0; i < 1000; ++i) records += std::string("\x00\x0E\x00\x00", 4) + "record0001";
    for (int i = 0; i < 100; ++i)
      ASSERT_EQ(::write(fd, records.data(), records.size()), static_cast<ssize_t>(records.size()));
    ::close(fd);
  });
  TRecordingHost host;
  const std::string out = dir.Path("out.dat");
  const auto status = RunConversion(out, fifo, dir.Write("inst.txt", "length=10\nformat=bdw\ncode=LF\n"), host);
  feeder.join();
  EXPECT_EQ(status, TRunStatus::Failed);
  EXPECT_EQ(host.Messages, (TMessages{"可変長レコードの長さ情報が不正です。（入力の 1 バイト目）",
                                      SummaryText(100000, 100000)}));
  EXPECT_EQ(std::filesystem::file_size(out), 100000u * 11);
}

// Files of this process may not grow past `bytes` while it lives: a write beyond fails (EFBIG),
// as on a full disk; one across the limit writes what fits.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(long long bytes) {
    ::getrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = Saved;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &Saved); }

 private:
  rlimit Saved{};
};

TEST(Reliability, AWriteThatFailsLeavesOnlyWholeRecords) {
  // 20,000 records; the output may not grow past a byte inside a record. Whatever the loop (one
  // thread or two, fixed or variable records), the output is cut back to the end of the last
  // record written whole before the message.
  TTempDir dir;
  std::string fixed, variable;
  for (int i = 0; i < 20000; ++i) {
    const std::string data = "rec" + std::to_string(100000 + i) + std::string(static_cast<std::size_t>(i % 7), 'x');
    fixed += data.substr(0, 9);
    variable += std::string{'\0', static_cast<char>(data.size() + 4), '\0', '\0'} + data;
  }
  struct TCase {
    const char* Name;
    std::string Instructions;
    std::string Input;
    bool Rdw;  // the output holds RDWs
  } cases[] = {
      {"Fixed", "length=9\ncode=CR,LF\n1,9,ebc,jis\n", fixed, false},
      {"VariableWithLineEnds", "length=9\nformat=rdw\ncode=LF\n", variable, false},
      {"VariableWithRdws", "length=9\nformat=rdw\n", variable, true},
  };
  for (const TCase& c : cases) {
    for (const TThreads threads : {TThreads::Never, TThreads::Always}) {
      SCOPED_TRACE(testing::Message() << c.Name << (threads == TThreads::Always ? " on two threads" : " alone"));
      constexpr std::size_t Limit = 200005, Longest = 4 + 15;
      const std::string inst = dir.Write("inst.txt", c.Instructions);
      const std::string in = dir.Write("in.dat", c.Input);
      const std::string out = dir.Path("out.dat");
      TRunSettings settings;
      settings.Loop.Threads = threads;
      settings.Loop.ChunkBytes = settings.Loop.BlockBytes = 4096;
      TRecordingHost host;
      TRunStatus status;
      {
        const TFileSizeLimit limit(Limit);
        status = RunConversion(out, in, inst, host, settings);
      }
      EXPECT_EQ(status, TRunStatus::Failed);
      EXPECT_EQ(host.Messages, TMessages{"出力ファイルに書き込めませんでした。"});
      const TBytes output = ReadFile(out);
      ASSERT_GT(output.size(), 0u);
      EXPECT_LE(output.size(), Limit);
      if (c.Name == std::string("Fixed")) {
        EXPECT_EQ(output.size(), Limit / 11 * 11);
      } else if (c.Rdw) {
        std::size_t at = 0;  // the RDWs lead from the first byte exactly to the last
        while (at + 4 <= output.size()) at += static_cast<std::size_t>(output[at] << 8 | output[at + 1]);
        EXPECT_EQ(at, output.size());
        EXPECT_GT(output.size(), Limit - Longest);
      } else {
        EXPECT_EQ(output.back(), '\n');
        EXPECT_GT(output.size(), Limit - Longest);
      }
    }
  }
}

TEST(Reliability, ATableWriteThatFailsLeavesOnlyWholeRows) {
  // Rows vary in length (the text is trimmed): the output is cut back to the end of the last row
  // written whole, on one thread and two, whichever write the limit falls in.
  TTempDir dir;
  std::string input;
  for (int i = 0; i < 20000; ++i) {
    // "R", six digits and up to four "X" in EBCDIC, then EBCDIC spaces.
    std::string text = "\xD9";
    for (const char digit : std::to_string(100000 + i)) text += static_cast<char>(0xF0 + (digit - '0'));
    text.append(static_cast<std::size_t>(i % 5), '\xE7');
    input += text.append(12 - text.size(), '\x40');
  }
  TTableOptions table;
  std::string error;
  ASSERT_TRUE(ReadTableMap("field,input_start,input_end,output_start,output_end,code,target\n"
                           "TEXT,1,12,1,12,ebc,jis\n",
                           table.Columns, error))
      << error;
  for (const TThreads threads : {TThreads::Never, TThreads::Always}) {
    SCOPED_TRACE(threads == TThreads::Always ? "on two threads" : "alone");
    // Past the limit's last multiple of 12 (the record length) a row is not yet whole.
    constexpr std::size_t Limit = 100010;
    const std::string inst = dir.Write("inst.txt", "length=12\n1,12,ebc,jis\n");
    const std::string in = dir.Write("in.dat", input);
    const std::string out = dir.Path("out.csv");
    TRunSettings settings;
    settings.Table = &table;
    settings.Loop.Threads = threads;
    settings.Loop.ChunkBytes = settings.Loop.BlockBytes = 4096;
    TRecordingHost host;
    TRunStatus status;
    {
      const TFileSizeLimit limit(Limit);
      status = RunConversion(out, in, inst, host, settings);
    }
    EXPECT_EQ(status, TRunStatus::Failed);
    EXPECT_EQ(host.Messages, TMessages{"出力ファイルに書き込めませんでした。"});
    const TBytes output = ReadFile(out);
    ASSERT_GE(output.size(), 2u);
    EXPECT_LE(output.size(), Limit);
    // The head and whole rows, each the one of its record, nothing after the last.
    std::string expected = "TEXT\r\n";
    for (int i = 0; expected.size() < output.size(); ++i)
      expected += "R" + std::to_string(100000 + i) + std::string(static_cast<std::size_t>(i % 5), 'X') + "\r\n";
    EXPECT_EQ(std::string(output.begin(), output.end()), expected);
  }
}

TEST(Reliability, AToHostWriteThatFailsLeavesOnlyWholeHostRecords) {
  // PC lines of 9 characters back to host records of 9 bytes: a limit inside a record leaves the
  // records before it, on one thread and two.
  TTempDir dir;
  std::string pc;
  for (int i = 0; i < 20000; ++i) pc += "rec" + std::to_string(100000 + i) + "\n";
  for (const TToHostThreads threads : {TToHostThreads::Never, TToHostThreads::Always}) {
    SCOPED_TRACE(threads == TToHostThreads::Always ? "on two threads" : "alone");
    constexpr std::size_t Limit = 100003;
    const std::string inst = dir.Write("inst.txt", "length=9\ncode=LF\n1,9,ebc,jis\n");
    const std::string in = dir.Write("pc.txt", pc);
    const std::string out = dir.Path("host.dat");
    TRecordingHost host;
    TRunCounts counts;
    TRunStatus status;
    {
      const TFileSizeLimit limit(Limit);
      status = RunToHost(out, in, inst, host, counts, threads);
    }
    EXPECT_EQ(status, TRunStatus::Failed);
    EXPECT_EQ(host.Messages, TMessages{"出力ファイルに書き込めませんでした。"});
    EXPECT_EQ(std::filesystem::file_size(out), Limit / 9 * 9);
  }
}

TEST(Reliability, RandomBinaryInstructionFilesEndWithTheClosingMessage) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 50; ++round) {
    std::string text(1 + random() % 3000, '\0');
    for (char& c : text) c = static_cast<char>(random());
    const test::TRun run = test::Convert(text, Bytes("0123456789"));
    ASSERT_FALSE(run.Host.Messages.empty());
    if (run.Status == TRunStatus::Failed) {
      EXPECT_EQ(run.Host.Messages.back(), "変換指示データに誤りがあります。");
      EXPECT_TRUE(run.Output.empty());
    }
  }
}

TEST(Reliability, LineOfTenThousandBytes) {
  // 10,000 bytes of one line are 127 pieces of 79 bytes and one of 47: the 99-line limit stops
  // the reader, and every piece is a conversion line with faulty names.
  TRecordingHost host;
  TConvInstructions in = test::ReadText("length=10\n" + std::string(10000, '7') + "\n", host);
  EXPECT_EQ(in.EntryCount, 99);
  EXPECT_EQ(host.Messages,
            TMessages{"変換指示データが９９を超えました。以降の指示データを無視します。"});
  EXPECT_EQ(in.Entries[0].StartColumn, 2147483647);
  EXPECT_FALSE(CheckInstructions(in, host));
}

}  // namespace
}  // namespace qorv
