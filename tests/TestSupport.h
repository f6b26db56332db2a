// SPDX-License-Identifier: Apache-2.0
// Test helpers: a host that records what a run shows, temporary folders, and byte strings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Engine.h"

namespace qorv::test {

using TBytes = std::vector<std::uint8_t>;

// Stores every message and progress position, in order.
class TRecordingHost final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view text) override { Messages.emplace_back(text); }
  void SetProgress(int position) override { Progress.push_back(position); }
  std::vector<std::string> Messages;
  std::vector<int> Progress;
};

// A message's place as one line of text: "field record 2 offset 6 columns 3-5 bytes 12 3A 5B",
// "check line 3 columns 3-9", "tail record 3 offset 12 bytes C1 C2", "run".
std::string PlaceText(const TMessagePlace& place);

// Stores every message with its place, in order: "text | place".
class TPlaceRecordingHost final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view text) override { Messages.emplace_back(text); }
  void SetProgress(int) override {}
  void ShowPlacedMessage(std::string_view text, const TMessagePlace& place) override {
    Messages.push_back(std::string(text) + " | " + PlaceText(place));
  }
  std::vector<std::string> Messages;
};

// A folder of its own for one test, removed afterwards.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  std::string Path(std::string_view name) const { return (Root / name).string(); }
  std::string Write(std::string_view name, std::string_view content) const;
  std::string Write(std::string_view name, const TBytes& content) const;

 private:
  std::filesystem::path Root;
};

TBytes ReadFile(const std::string& path);
TBytes Bytes(std::string_view text);
TBytes Hex(std::string_view hex);  // "C1 C2 40" -> {0xC1, 0xC2, 0x40}
std::string HexString(const TBytes& bytes);  // for readable failure output

// What one whole run showed, returned and wrote.
struct TRun {
  TRecordingHost Host;
  TRunStatus Status{};
  TBytes Output;
};

// Runs one conversion of `input` by `instructions` in a fresh folder.
TRun Convert(const std::string& instructions, const TBytes& input);

// Reads an instruction file given as text through the reader (and only the reader).
TConvInstructions ReadText(std::string_view text, TRecordingHost& host);

// The summary line of a run that read and wrote the given numbers of records.
std::string SummaryText(long long read, long long written);

// What a program that a test ran gave back.
struct TCommandResult {
  int Status = -1;  // the exit status; -1 when the program did not exit normally
  std::string Stdout;
  std::string Stderr;
};

// Runs `program` (a path, or a name looked up in PATH) with `arguments`, standard input read from
// `input`, standard output written to `output` (default: a file of `dir`, returned in Stdout) and
// standard error to a file of `dir`.
TCommandResult RunCommand(const TTempDir& dir, const std::string& program,
                          const std::vector<std::string>& arguments,
                          const std::string& input = "/dev/null", const std::string& output = "");

}  // namespace qorv::test
