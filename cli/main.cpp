// qorv-convert: one conversion run from the command line.

#include <sys/stat.h>  // stat

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "ConvertOptions.h"
#include "Engine.h"
#include "FieldMap.h"
#include "RunAccount.h"
#include "StderrHost.h"

namespace {

constexpr const char* Usage =
    "usage: qorv-convert INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE\n"
    "       qorv-convert [--strict] [--report FILE [--map MAP]] INSTRUCTION_FILE INPUT_FILE\n"
    "                    OUTPUT_FILE\n"
    "       qorv-convert --check [--report FILE] [--map MAP] INSTRUCTION_FILE INPUT_FILE\n"
    "       qorv-convert --help | --version\n"
    "\n"
    "Converts the fixed-length records of INPUT_FILE by the instruction file and writes\n"
    "OUTPUT_FILE (created, or emptied once the first records are read). Messages go to\n"
    "standard error, one per line.\n"
    "  --check        check the instructions and every record, write no output, and print\n"
    "                 a table of the faults per range and message on standard output\n"
    "  --report FILE  write every message of the run with its place to FILE (UTF-8 CSV)\n"
    "  --map MAP      name the ranges by the field map that qorv-copybook wrote\n"
    "  --strict       fail the run when it showed a warning about a field\n"
    "Exit status: 0 when every record was read and written, 1 when the run stopped or\n"
    "failed, left bytes after the last record, or (--check, --strict) found a faulty\n"
    "field, 2 for a wrong command line.\n";

// Whether two paths name one existing file.
bool SameFile(const std::string& first, const std::string& second) {
  struct stat a {}, b {};
  return !second.empty() && ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
  qorv::TConvertOptions options;
  if (!qorv::ParseConvertOptions(argc, argv, options)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (options.Help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (options.Version) {
    std::fputs("qorv-convert " QORV_VERSION "\n", stdout);
    return 0;
  }
  qorv::TStderrHost host;
  qorv::TRunAccount account(host);
  qorv::TFieldMap map;
  if (!options.MapPath.empty()) {
    if (!map.Read(options.MapPath)) {
      std::fprintf(stderr, "qorv-convert: %s is not a field map that can be read\n", options.MapPath.c_str());
      return 2;
    }
    account.UseMap(&map);
  }
  if (!options.ReportPath.empty()) {
    const std::string& report = options.ReportPath;
    if (SameFile(report, options.InstructionPath) || SameFile(report, options.InputPath) ||
        SameFile(report, options.OutputPath)) {
      std::fprintf(stderr, "qorv-convert: the report %s is a file of the run\n", report.c_str());
      return 2;
    }
    if (!account.OpenReport(report, options.InstructionPath)) {
      std::fprintf(stderr, "qorv-convert: cannot write the report %s\n", report.c_str());
      return 1;
    }
  }
  try {
    qorv::TRunCounts counts;
    const qorv::TRunStatus status =
        options.Check ? qorv::CheckConversion(options.InputPath, options.InstructionPath, account, counts)
                      : qorv::RunConversion(options.OutputPath, options.InputPath,
                                            options.InstructionPath, account);
    if (!account.CloseReport()) {
      std::fprintf(stderr, "qorv-convert: cannot write the report %s\n", options.ReportPath.c_str());
      return 1;
    }
    if (options.Check && counts.ReachedSummary) account.WriteFaultTable(stdout, counts);
    if (status != qorv::TRunStatus::Completed) return 1;
    return (options.Check || options.Strict) && account.Warnings() > 0 ? 1 : 0;
  } catch (const std::exception& error) {
    host.ShowRunMessage(error.what());
    return 1;
  }
}
