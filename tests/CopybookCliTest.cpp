// SPDX-License-Identifier: Apache-2.0
// qorv-copybook on the command line: exit statuses, standard error lines, and output files that
// change only when the whole new text is written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace qorv {
namespace {

using test::RunCommand;
using test::TTempDir;

// Runs the qorv-copybook command and checks its exit status, both output streams and the files it
// leaves behind. Copybook is the input shared by the tests, and Instructions, Map and Messages are
// the exact results expected from it, so changing one of the four means changing the others. Each
// test makes its own TTempDir, writes its input there and starts the command through RunCommand,
// directly or by way of RunCopybook. The tests expect status 0 for success, 1 when a copybook or a
// file fails, and 2 when the command line itself is refused. A table of wrong command lines drives
// the parameterized test at the end.
constexpr const char* Copybook =
    "       01  REC.\n"
    "           05  NAME    PIC X(4).\n"
    "           05  AMOUNT  PIC S9(3)V9 COMP-3.\n"
    "           05  RATE    COMP-2.\n";
// NAME takes 4 bytes, AMOUNT packs 4 digits and a sign into 3, and RATE takes 8, so the length is
// 4 + 3 + 8 = 15. RATE gets no conversion line, but its bytes still count. CR,LF is what comes out
// when no --line-end is given.
constexpr const char* Instructions = "length=15\ncode=CR,LF\n1,4,ebck,jis\n5,7,spac,string,1\n";
// Input and output positions drift apart: the 3 packed bytes of AMOUNT hold 5 digit places, which
// with a sign and a point make 7 characters, 5 to 11. RATE is copied as 8 bytes, so 8 to 15
// becomes 12 to 19.
constexpr const char* Map =
    "field,input_start,input_end,output_start,output_end,code,target,decimals\n"
    "NAME,1,4,1,4,ebck,jis,\nAMOUNT,5,7,5,11,spac,string,1\nRATE,8,15,12,19,copy,,\n";
constexpr const char* Messages =
    "4行目: RATE（USAGE COMP-2）は変換せず、そのまま複写します。\n"
    "レコード長 15 バイト、変換行 2 行の変換指示データを作成しました。\n";
// Last line of a run that fails with status 1 once the copybook has been read. A copybook that
// cannot be read, or a refused command line, ends without it.
constexpr const char* NotWritten = "変換指示データを作成できませんでした。\n";

std::string Text(const std::string& path) {
  const test::TBytes bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Standard input is /dev/null unless a test names a file, so a run that reads it unexpectedly
// meets end of file instead of waiting for a terminal.
test::TCommandResult RunCopybook(const TTempDir& dir, const std::vector<std::string>& arguments,
                         const std::string& input = "/dev/null") {
  return RunCommand(dir, QORV_COPYBOOK, arguments, input);
}

TEST(CopybookCli, WritesTheInstructionFileAndTheMap) {
  TTempDir dir;
  // The two ways of giving an option its value are both used: -o takes the next argument, --map
  // has it after an equals sign.
  const auto result =
      RunCopybook(dir, {"-o", dir.Path("inst.txt"), "--map=" + dir.Path("map.csv"), dir.Write("rec.cpy", Copybook)});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Stdout, "");
  EXPECT_EQ(result.Stderr, Messages);
  EXPECT_EQ(Text(dir.Path("inst.txt")), Instructions);
  EXPECT_EQ(Text(dir.Path("map.csv")), Map);
}

TEST(CopybookCli, StandardInputAndOutput) {
  TTempDir dir;
  const std::string copybook = dir.Write("rec.cpy", Copybook);
  // "-" reads the copybook from standard input, and without -o the instructions go to standard
  // output. The messages stay on standard error, so the output can be piped on unmixed.
  const auto result = RunCopybook(dir, {"--line-end", "lf", "-"}, copybook);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Stdout, "length=15\ncode=LF\n1,4,ebck,jis\n5,7,spac,string,1\n");
  EXPECT_EQ(result.Stderr, Messages);
}

TEST(CopybookCli, FormatLineAfterTheLineEnd) {
  TTempDir dir;
  const std::string copybook = dir.Write("rec.cpy", Copybook);
  const auto result = RunCopybook(dir, {"--format=bdw", "-"}, copybook);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Stdout, "length=15\ncode=CR,LF\nformat=bdw\n1,4,ebck,jis\n5,7,spac,string,1\n");
}

// A refused copybook, or a file that cannot be written, leaves every output file as it was.
TEST(CopybookCli, FailuresLeaveTheOutputFilesAsTheyWere) {
  TTempDir dir;
  const std::string inst = dir.Write("inst.txt", "old instructions\n");
  const std::string map = dir.Write("map.csv", "old map\n");
  const std::string copybook = dir.Write("rec.cpy", Copybook);
  const auto refused =
      RunCopybook(dir, {"-o", inst, "--map", map, dir.Write("bad.cpy", "       01  REC.\n           05  A PIC Q.\n")});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Stderr, std::string("2行目: PICTURE 文字列「Q」が正しくありません。\n") + NotWritten);

  // The folder does not exist, so only the map fails to be written. The instruction file could
  // have been written, and must still keep its old text.
  const std::string missingFolder = dir.Path("no-such-folder/map.csv");
  const auto unwritable = RunCopybook(dir, {"-o", inst, "--map", missingFolder, copybook});
  EXPECT_EQ(unwritable.Status, 1);
  // The note on RATE comes first because the copybook itself converted; the failure arises only
  // when the files are written.
  EXPECT_EQ(unwritable.Stderr, "4行目: RATE（USAGE COMP-2）は変換せず、そのまま複写します。\n" + missingFolder +
                                   " に書き込めませんでした。\n" + NotWritten);

  EXPECT_EQ(Text(inst), "old instructions\n");
  EXPECT_EQ(Text(map), "old map\n");
  // Counting the entries finds a leftover temporary file whatever its name is.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) ++files;
  EXPECT_EQ(files, 6);  // the four above and the two files of the command's output: no temporary file
}

// The output files are written as an ordinary write writes a path: a symbolic link leads to the
// file replaced and stays a link (to a file not made yet too), an existing file keeps its mode, and
// a FIFO or a device is written into, never replaced by a regular file.
TEST(CopybookCli, OutputFilesWrittenAsAnOrdinaryWriteWould) {
  TTempDir dir;
  const std::string copybook = dir.Write("rec.cpy", Copybook);
  const std::string target = dir.Write("target.txt", "old instructions\n");
  // Mode 0600 differs from the 0644 that a new file gets under the common umask 022, so a target
  // replaced without keeping its mode would show.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("target.txt", dir.Path("inst-link").c_str()), 0);
  // This link dangles until the run: new-map.csv must be created where the link points, with the
  // link itself left in place.
  ASSERT_EQ(::symlink("new-map.csv", dir.Path("map-link").c_str()), 0);
  const auto linked = RunCopybook(dir, {"-o", dir.Path("inst-link"), "--map", dir.Path("map-link"), copybook});
  EXPECT_EQ(linked.Status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("inst-link")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("map-link")));
  EXPECT_EQ(Text(target), Instructions);
  EXPECT_EQ(Text(dir.Path("new-map.csv")), Map);
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  // The mask drops the file type bits of st_mode and leaves the permission bits to compare.
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  // A FIFO: its reader gets the text, and it stays a FIFO.
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  // Opening a FIFO for writing normally blocks until someone opens it for reading, so the reader
  // has to run in its own thread before the command starts. Its loop ends when read returns 0,
  // after the last writer has closed. If open fails, the text stays empty and the comparison below
  // reports it.
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buffer[256];
    ssize_t got = 0;
    while (fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0) read.append(buffer, static_cast<std::size_t>(got));
    if (fd >= 0) ::close(fd);
  });
  const auto piped = RunCopybook(dir, {"-o", fifo, copybook});
  // The thread fills the string without a lock, so it must be joined before the string is looked
  // at.
  reader.join();
  EXPECT_EQ(piped.Status, 0);
  EXPECT_EQ(read, Instructions);
  ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));

  // A device is written into: /dev/full takes nothing, and stays the device it was.
  const auto full = RunCopybook(dir, {"-o", dir.Path("inst.txt"), "--map", "/dev/full", copybook});
  EXPECT_EQ(full.Status, 1);
  EXPECT_EQ(full.Stderr, "4行目: RATE（USAGE COMP-2）は変換せず、そのまま複写します。\n"
                         "/dev/full に書き込めませんでした。\n" + std::string(NotWritten));
  ASSERT_EQ(::lstat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// A link is followed to the file it leads to, made or not yet: -o through a link to the map's
// file, or onto the copybook, is the same file.
TEST(CopybookCli, LinksToTheSameFileAreRefused) {
  TTempDir dir;
  const std::string copybook = dir.Write("rec.cpy", Copybook);
  ASSERT_EQ(::symlink("map.csv", dir.Path("to-map").c_str()), 0);
  ASSERT_EQ(::symlink("rec.cpy", dir.Path("to-copybook").c_str()), 0);
  const auto toMap = RunCopybook(dir, {"-o", dir.Path("to-map"), "--map", dir.Path("map.csv"), copybook});
  EXPECT_EQ(toMap.Status, 2);
  // rfind with position 0 matches only at the start of the text, so this checks the first line and
  // leaves what follows it open.
  EXPECT_EQ(toMap.Stderr.rfind("変換指示データとフィールドマップに同じファイルが指定されています。\n", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("map.csv")));
  const auto toCopybook = RunCopybook(dir, {"-o", dir.Path("to-copybook"), copybook});
  EXPECT_EQ(toCopybook.Status, 2);
  EXPECT_EQ(Text(copybook), Copybook);
}

TEST(CopybookCli, StandardOutputThatCannotBeWritten) {
  TTempDir dir;
  // The last argument sends the command's standard output to /dev/full, where each write fails for
  // lack of space.
  const auto result = RunCommand(dir, QORV_COPYBOOK, {dir.Write("rec.cpy", Copybook)}, "/dev/null", "/dev/full");
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Stderr, "4行目: RATE（USAGE COMP-2）は変換せず、そのまま複写します。\n"
                           "標準出力に書き込めませんでした。\n" + std::string(NotWritten));
}

TEST(CopybookCli, CopybookThatCannotBeRead) {
  TTempDir dir;
  const std::string missing = dir.Path("missing.cpy");
  const auto result = RunCopybook(dir, {missing});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Stderr, "コピーブック " + missing + " がopenできません。\n");
  // A directory can be opened for reading on Linux, but reading it fails. That is why the message
  // here is about reading, while the missing file above fails at opening.
  const auto directory = RunCopybook(dir, {dir.Path("")});
  EXPECT_EQ(directory.Status, 1);
  EXPECT_EQ(directory.Stderr, "コピーブック " + dir.Path("") + " が読めませんでした。\n");
}

TEST(CopybookCli, HelpAndVersion) {
  TTempDir dir;
  const auto help = RunCopybook(dir, {"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Stdout.rfind("usage: qorv-copybook [OPTIONS] COPYBOOK\n", 0), 0u);
  EXPECT_EQ(help.Stderr, "");
  const auto version = RunCopybook(dir, {"--version"});
  EXPECT_EQ(version.Status, 0);
  // "qorv-copybook" and the project's version, three numbers apart by points.
  const std::string prefix = "qorv-copybook ";
  // This has to be an ASSERT: substr below throws when its start lies past the end of a shorter
  // output.
  ASSERT_EQ(version.Stdout.rfind(prefix, 0), 0u) << version.Stdout;
  std::string numbers = version.Stdout.substr(prefix.size());
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), '.'), 2) << numbers;
  EXPECT_EQ(numbers.find_first_not_of("0123456789.\n"), std::string::npos) << numbers;
  EXPECT_EQ(numbers.back(), '\n');
}

struct TWrongCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* Name;
  std::vector<std::string> Arguments;  // "DIR/" stands for the test's folder
  const char* Message;
};

// Lets GoogleTest print a failing row by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const TWrongCase& c) { return out << c.Name; }

class CopybookCliWrong : public testing::TestWithParam<TWrongCase> {};

TEST_P(CopybookCliWrong, ExitsWithTwoAndWritesNothing) {
  const TWrongCase& c = GetParam();
  TTempDir dir;
  dir.Write("rec.cpy", Copybook);
  std::vector<std::string> arguments;
  // Only an argument that begins with DIR/ is rewritten; in "--map=DIR/x" it would stay as it is.
  // "DIR/./out.txt" keeps its "./", which gives a second spelling of the same file.
  for (const std::string& a : c.Arguments) arguments.push_back(a.rfind("DIR/", 0) == 0 ? dir.Path(a.substr(4)) : a);
  const auto result = RunCopybook(dir, arguments);
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Stdout, "");
  EXPECT_EQ(result.Stderr, std::string(c.Message) + "\n使い方は qorv-copybook --help で表示されます。\n");
  EXPECT_EQ(Text(dir.Path("rec.cpy")), Copybook);
  // out.txt is the output named in MapOverInstructions: the clash must be found before the file is
  // created.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.txt")));
}

const TWrongCase WrongCases[] = {
    {"NoCopybook", {}, "コピーブックのファイル名を1つ指定してください。"},
    {"TwoCopybooks", {"DIR/rec.cpy", "DIR/rec.cpy"}, "コピーブックのファイル名を1つ指定してください。"},
    {"UnknownOption", {"--colour", "DIR/rec.cpy"}, "オプション --colour はありません。"},
    {"OptionWithoutValue", {"DIR/rec.cpy", "--map"}, "オプション --map に値がありません。"},
    {"TextCode", {"--text", "jis", "DIR/rec.cpy"}, "オプション --text の値「jis」は使えません。"},
    {"TextCodeIbmKanji", {"--text", "ibmk", "DIR/rec.cpy"}, "オプション --text の値「ibmk」は使えません。"},
    {"KanjiCodeMixed", {"--kanji=ibm930", "DIR/rec.cpy"}, "オプション --kanji の値「ibm930」は使えません。"},
    {"KanjiCode", {"--kanji=sjis", "DIR/rec.cpy"}, "オプション --kanji の値「sjis」は使えません。"},
    {"KanjiTarget", {"--kanji-to", "jis", "DIR/rec.cpy"}, "オプション --kanji-to の値「jis」は使えません。"},
    {"Encoding", {"--encoding", "latin1", "DIR/rec.cpy"}, "オプション --encoding の値「latin1」は使えません。"},
    {"LineEnd", {"--line-end", "CRLF", "DIR/rec.cpy"}, "オプション --line-end の値「CRLF」は使えません。"},
    {"Format", {"--format", "vb", "DIR/rec.cpy"}, "オプション --format の値「vb」は使えません。"},
    {"EmptyRecordName", {"--record=", "DIR/rec.cpy"}, "オプション --record の値「」は使えません。"},
    {"Limits", {"--limits", "HOST", "DIR/rec.cpy"}, "オプション --limits の値「HOST」は使えません。"},
    {"MapOverInstructions",
     {"-o", "DIR/out.txt", "--map", "DIR/./out.txt", "DIR/rec.cpy"},
     "変換指示データとフィールドマップに同じファイルが指定されています。"},
    {"OutputOverCopybook", {"--output", "DIR/rec.cpy", "DIR/rec.cpy"}, "出力ファイルにコピーブックと同じファイルが指定されています。"},
    {"MapOverCopybook", {"--map", "DIR/./rec.cpy", "DIR/rec.cpy"}, "出力ファイルにコピーブックと同じファイルが指定されています。"},
};

INSTANTIATE_TEST_SUITE_P(Rows, CopybookCliWrong, testing::ValuesIn(WrongCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qorv
