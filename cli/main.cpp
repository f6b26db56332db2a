// qorv-convert: one conversion run from the command line.

#include <cstdio>
#include <cstring>
#include <exception>

#include "Engine.h"
#include "StderrHost.h"
#include "StopSignals.h"

namespace {

constexpr const char* Usage =
    "usage: qorv-convert INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE\n"
    "       qorv-convert --help | --version\n"
    "\n"
    "Converts the fixed-length records of INPUT_FILE by the instruction file and writes\n"
    "OUTPUT_FILE (created or emptied). Messages go to standard error, one per line.\n"
    "Exit status: 0 when every record was read and written, 1 when the run stopped or\n"
    "failed, 2 for a wrong command line.\n";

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
  if (argc != 4) {
    std::fputs(Usage, stderr);
    return 2;
  }
  qorv::TStderrHost host;
  qorv::CatchStopSignals();
  try {
    const qorv::TRunStatus status = qorv::RunConversion(argv[3], argv[2], argv[1], host);
    return status == qorv::TRunStatus::Completed ? 0 : 1;
  } catch (const std::exception& error) {
    host.ShowRunMessage(error.what());
    return 1;
  }
}
