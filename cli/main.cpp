// qorv-convert: one conversion run from the command line.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Engine.h"
#include "SliceOptions.h"
#include "StderrHost.h"
#include "StopSignals.h"

namespace {

constexpr const char* Usage =
    "usage: qorv-convert INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE\n"
    "       qorv-convert [--slice FROM:[TO]] [--output-at OFFSET] [--counts FILE]\n"
    "                    INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE\n"
    "       qorv-convert --plan-slices SIZE INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE\n"
    "       qorv-convert --help | --version\n"
    "\n"
    "Converts the fixed-length records of INPUT_FILE by the instruction file and writes\n"
    "OUTPUT_FILE (created or emptied). Messages go to standard error, one per line.\n"
    "Exit status: 0 when every record was read and written, 1 when the run stopped or\n"
    "failed, 2 for a wrong command line.\n"
    "\n"
    "Slices, for a driver that spreads one file over many runs:\n"
    "  --slice FROM:[TO]   convert the input bytes from FROM (a record boundary) up to TO\n"
    "  --output-at OFFSET  write into OUTPUT_FILE from byte OFFSET on, without emptying it\n"
    "  --counts FILE       write the run's counts to FILE as one line\n"
    "  --plan-slices SIZE  check as a run does, then print slices of about SIZE bytes\n";

// The counts of a slice for its driver; false when FILE could not be written.
bool WriteCounts(const std::string& path, const qorv::TRunCounts& counts) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const std::string line = qorv::CountsLine(counts);
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  return std::fclose(file) == 0 && written;
}

// A run of a slice, or the plan of the slices, as the options ask.
int RunSliceOptions(const qorv::TSliceOptions& options, char** paths, qorv::TStderrHost& host) {
  if (options.PlanBytes > 0) {
    std::vector<qorv::TSlicePlan> slices;
    const qorv::TRunStatus status =
        qorv::PlanSlices(paths[2], paths[1], paths[0], host, options.PlanBytes, slices);
    if (status != qorv::TRunStatus::Completed) return 1;
    const std::string lines = qorv::PlanLines(slices);
    return std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size() && std::fflush(stdout) == 0 ? 0 : 1;
  }
  qorv::TRunCounts counts;
  const qorv::TRunStatus status =
      qorv::RunConversion(paths[2], paths[1], paths[0], host, options.Slice, counts);
  if (!options.CountsPath.empty() && !WriteCounts(options.CountsPath, counts)) {
    std::fprintf(stderr, "qorv-convert: cannot write %s\n", options.CountsPath.c_str());
    return 1;
  }
  return status == qorv::TRunStatus::Completed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("qorv-convert " QORV_VERSION "\n", stdout);
    return 0;
  }
  qorv::TSliceOptions slice;
  std::vector<char*> paths;
  std::string error;
  if (!qorv::ParseSliceOptions(argc, argv, slice, paths, error)) {
    std::fprintf(stderr, "qorv-convert: %s\n", error.c_str());
    return 2;
  }
  if (paths.size() != 3) {
    std::fputs(Usage, stderr);
    return 2;
  }
  qorv::TStderrHost host;
  qorv::CatchStopSignals();
  try {
    if (slice.Given) return RunSliceOptions(slice, paths.data(), host);
    const qorv::TRunStatus status = qorv::RunConversion(paths[2], paths[1], paths[0], host);
    return status == qorv::TRunStatus::Completed ? 0 : 1;
  } catch (const std::exception& error) {
    host.ShowRunMessage(error.what());
    return 1;
  }
}
