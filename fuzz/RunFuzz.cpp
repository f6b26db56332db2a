// Arbitrary bytes split into an instruction file and input data, run as a whole conversion. The
// first byte gives the share of the instruction file. The run must end with its summary or a
// message, never write more than its instructions allow, and keep its counts straight.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine.h"
#include "FuzzHost.h"

using namespace qorv;

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorv-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t instructionSize = std::min<std::size_t>(size - 1, data[0] * 2u);
  const std::string instructions = Folder() + "/inst.txt";
  const std::string input = Folder() + "/in.dat";
  const std::string output = Folder() + "/out.dat";
  WriteFile(instructions, data + 1, instructionSize);
  WriteFile(input, data + 1 + instructionSize, size - 1 - instructionSize);

  fuzz::TFuzzHost host;
  const TRunStatus status = RunConversion(output, input, instructions, host);
  if (host.Messages.empty()) std::abort();
  const bool summary = host.Messages.back().rfind("入力レコードは ", 0) == 0;
  if (status == TRunStatus::Completed && !summary) std::abort();
  if (summary && (host.Progress.empty() || host.Progress.back() != 100)) std::abort();
  // An output record holds at most three bytes per input byte and the line end.
  const std::size_t inputSize = size - 1 - instructionSize;
  std::error_code error;
  const auto outputSize = std::filesystem::file_size(output, error);
  if (!error && outputSize > 3 * inputSize + 2 * (inputSize + 1)) std::abort();
  return 0;
}
