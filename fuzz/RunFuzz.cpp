// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes split into an instruction file and input data, run as a whole conversion. The
// first byte gives the share of the instruction file. The run must end with its summary or a
// message, never write more than its instructions allow, and keep its counts straight; and the
// block loop, at every kernel level of the processor, alone or with its worker thread, must show,
// call and write exactly what the record-by-record reference loop does.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine.h"
#include "FuzzFiles.h"
#include "FuzzHost.h"
#include "KernelLevel.h"
#include "RunSettings.h"

using namespace qorv;

namespace {

using fuzz::Folder;
using fuzz::ReadFile;
using fuzz::WriteFile;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t instructionSize = std::min<std::size_t>(size - 1, data[0] * 2u);
  const std::string instructions = Folder() + "/inst.txt";
  const std::string input = Folder() + "/in.dat";
  const std::string output = Folder() + "/out.dat";
  WriteFile(instructions, data + 1, instructionSize);
  WriteFile(input, data + 1 + instructionSize, size - 1 - instructionSize);
  // A run refused before its record loop keeps an existing output: each route starts with none,
  // which also spares the close of an output cut to nothing its wait for the disk.
  std::remove(output.c_str());

  // Small chunks and blocks, from the input's own bytes, cut records at many places.
  TRunSettings reference;
  reference.RecordByRecord = true;
  reference.Loop.ChunkBytes = 16 + data[size - 1] % 509;
  reference.Loop.BlockBytes = 1 + data[size / 2] % 251;
  reference.Loop.LeastChunkRecords = 1;
  fuzz::TFuzzHost host;
  const TRunStatus status = RunConversion(output, input, instructions, host, reference);
  const std::string expected = ReadFile(output);
  for (TKernelLevel level : {TKernelLevel::Plain, TKernelLevel::Avx2, TKernelLevel::Avx512}) {
    if (level > ProcessorKernelLevel()) continue;
    TRunSettings fast = reference;
    fast.RecordByRecord = false;
    fast.Loop.Kernels = level;
    fast.Loop.Threads = (size + static_cast<int>(level)) % 2 == 0 ? TThreads::Always : TThreads::Never;
    fuzz::TFuzzHost again;
    std::remove(output.c_str());
    if (RunConversion(output, input, instructions, again, fast) != status) std::abort();
    if (again.Calls != host.Calls) std::abort();
    if (ReadFile(output) != expected) std::abort();
  }

  if (host.Messages.empty()) std::abort();
  const bool summary = host.Messages.back().rfind("入力レコードは ", 0) == 0;
  if (status == TRunStatus::Completed && !summary) std::abort();
  if (summary && (host.Progress.empty() || host.Progress.back() != 100)) std::abort();
  // An output record holds at most five bytes per input byte (a binary field of one byte with its
  // sign and point) and the line end.
  const std::size_t inputSize = size - 1 - instructionSize;
  std::error_code error;
  const auto outputSize = std::filesystem::file_size(output, error);
  if (!error && outputSize > 5 * inputSize + 2 * (inputSize + 1)) std::abort();
  return 0;
}
