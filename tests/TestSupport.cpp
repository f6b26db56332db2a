// SPDX-License-Identifier: Apache-2.0
// Test helpers.

#include "TestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qorv::test {

// mkdtemp replaces the X characters in place and creates the folder, so it needs a writable
// string, and Root can only be set after the call.
TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qorv-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  Root = pattern;
}

TTempDir::~TTempDir() {
  // With an error_code, remove_all reports a failed removal there and does not throw a filesystem
  // error out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(Root, ignored);
}

std::string TTempDir::Write(std::string_view name, std::string_view content) const {
  const std::string path = Path(name);
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file, so its content is complete before the path is returned.
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<long>(content.size()));
  return path;
}

std::string TTempDir::Write(std::string_view name, const TBytes& content) const {
  return Write(name, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

// Stream buffer iterators take the bytes raw, without skipping white space. A file that cannot be
// opened gives an empty vector, not an error.
TBytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TBytes Bytes(std::string_view text) { return TBytes(text.begin(), text.end()); }

TBytes Hex(std::string_view hex) {
  TBytes bytes;
  // The loop has no step of its own: a space advances by one, a byte by its two digits.
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    // std::stoi throws if the text does not start with a hex digit, so a mistyped row fails
    // loudly.
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

std::string HexString(const TBytes& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

std::string PlaceText(const TMessagePlace& place) {
  // Indexed by the numeric value of TPlaceKind, so the order here must follow the enum's order.
  static const char* const Kinds[] = {"run", "check", "field", "tail", "framing"};
  std::string text = Kinds[static_cast<int>(place.Kind)];
  if (place.Kind == TPlaceKind::Instruction) text += " line " + std::to_string(place.Line);
  if (place.Kind == TPlaceKind::Field || place.Kind == TPlaceKind::Tail || place.Kind == TPlaceKind::Framing)
    text += " record " + std::to_string(place.Record) + " offset " + std::to_string(place.Offset);
  // Columns and bytes are added only when the place carries them; a null pointer leaves that part
  // out.
  if (place.Entry != nullptr)
    text += " columns " + std::to_string(place.Entry->StartColumn) + "-" + std::to_string(place.Entry->EndColumn);
  if (place.Bytes != nullptr) {
    TBytes bytes(place.Bytes, place.Bytes + place.ByteCount);
    text += " bytes " + HexString(bytes);
  }
  return text;
}

// Everything is returned in memory because the folder and its files vanish when this function
// ends. The output must therefore be read before dir is destroyed.
TRun Convert(const std::string& instructions, const TBytes& input) {
  TTempDir dir;
  TRun run;
  const std::string out = dir.Path("out.dat");
  run.Status = RunConversion(out, dir.Write("in.dat", input), dir.Write("inst.txt", instructions),
                             run.Host);
  run.Output = ReadFile(out);
  return run;
}

TConvInstructions ReadText(std::string_view text, TRecordingHost& host) {
  // fmemopen takes a writable pointer and reads straight from this buffer, so the copy has to live
  // until the file is closed.
  std::string copy(text);
  std::FILE* file = ::fmemopen(copy.data(), copy.size(), "rb");
  TConvInstructions instructions;
  if (copy.empty()) {
    return instructions;
  }
  ReadInstructions(file, instructions, host);
  std::fclose(file);
  return instructions;
}

std::string SummaryText(long long read, long long written) {
  return "入力レコードは " + std::to_string(read) + "件，出力レコードは " + std::to_string(written) +
         "件でした。";
}

// Forks, points the child's three standard streams at files and runs the program there, while the
// parent waits. Using files lets the output be read after the exit with no pipe that could fill up
// and block the child.
TCommandResult RunCommand(const TTempDir& dir, const std::string& program,
                          const std::vector<std::string>& arguments, const std::string& input,
                          const std::string& output) {
  const std::string outPath = output.empty() ? dir.Path("command-stdout") : output;
  const std::string errPath = dir.Path("command-stderr");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // By convention the first argument is the program's own name, and execvp needs a null pointer
    // to end the list.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  TCommandResult result;
  // A child ended by a signal has no exit code and gives -1. The 127 from the child's _exit
  // arrives here as an ordinary status when execvp fails.
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // When the caller names an output file, it is left for the caller to read and Stdout stays
  // empty.
  if (output.empty()) {
    const TBytes out = ReadFile(outPath);
    result.Stdout.assign(out.begin(), out.end());
  }
  const TBytes err = ReadFile(errPath);
  result.Stderr.assign(err.begin(), err.end());
  return result;
}

}  // namespace qorv::test
