// SPDX-License-Identifier: Apache-2.0
// qorv-convert: one conversion run from the command line.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "ConvertOptions.h"
#include "Engine.h"
#include "FieldMap.h"
#include "RunAccount.h"
#include "RunPaths.h"
#include "SliceOptions.h"
#include "StderrHost.h"
#include "StopSignals.h"
#include "TableOptions.h"
#include "ToHost.h"

namespace {

// Turns a command line into one run of the engine and an exit status. main takes out the slice
// options, parses what they leave, and refuses wrong combinations and clashing paths before it
// opens a file for writing. It then chains the hosts: the engine is given a TRunAccount, which
// passes messages on to a TStderrHost and keeps the count of warnings that --check and --strict
// judge. Slices and plans go through RunSliceOptions, other runs through the end of main, where
// the report is closed before the status is decided.
constexpr const char* Usage =
    "usage: qorv-convert INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE\n"
    "       qorv-convert [--strict] [--report FILE [--map MAP]] INSTRUCTION_FILE INPUT_FILE\n"
    "                    OUTPUT_FILE\n"
    "       qorv-convert --table csv|tsv|jsonl --map MAP [--trim none|right|both]\n"
    "                    [--encoding utf-8|utf-8-bom|sjis] [--no-header]\n"
    "                    [--json-numbers string|number] [--strict] [--report FILE]\n"
    "                    INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE\n"
    "       qorv-convert --check [--report FILE] [--map MAP] INSTRUCTION_FILE INPUT_FILE\n"
    "       qorv-convert [--strict] [--slice FROM:[TO]] [--output-at OFFSET] [--counts FILE]\n"
    "                    INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE\n"
    "       qorv-convert --plan-slices SIZE INSTRUCTION_FILE INPUT_FILE OUTPUT_FILE\n"
    "       qorv-convert --to-host [--check] [--strict] [--report FILE] INSTRUCTION_FILE\n"
    "                    PC_FILE [HOST_FILE]\n"
    "       qorv-convert --help | --version\n"
    "\n"
    "Converts the records of INPUT_FILE by the instruction file and writes OUTPUT_FILE\n"
    "(created, or emptied once the first records are read). Messages go to standard\n"
    "error, one per line.\n"
    "  --check        check the instructions and every record, write no output, and print\n"
    "                 a table of the faults per range and message on standard output\n"
    "  --report FILE  write every message of the run with its place to FILE (UTF-8 CSV)\n"
    "  --map MAP      name the ranges by the field map that qorv-copybook wrote\n"
    "  --strict       fail the run when it showed a warning about a field\n"
    "  --table FORMAT write one row per kept record in UTF-8 (csv, tsv or jsonl), its\n"
    "                 columns the fields of MAP in MAP's order, in place of the records\n"
    "  --trim HOW     trim text fields of spaces and U+3000: none, right (default), both\n"
    "  --encoding E   csv and tsv: utf-8 (default), utf-8-bom, or sjis (code page 932)\n"
    "  --no-header    csv and tsv: no line of field names\n"
    "  --json-numbers number  jsonl: number fields as JSON numbers, not strings\n"
    "  --to-host      the reverse run: turn the PC records that the instruction file's\n"
    "                 run writes back into the host records they came from\n"
    "Exit status: 0 when every record was read and written, 1 when the run stopped or\n"
    "failed, left bytes after the last record, or (--check, --strict) found a faulty\n"
    "field, 2 for a wrong command line.\n"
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
  // fclose stands first in the test so that the file is closed even after a short write; a failure
  // while it empties the buffer counts too.
  return std::fclose(file) == 0 && written;
}

// A run of a slice, or the plan of the slices, as the options ask.
int RunSliceOptions(const qorv::TSliceOptions& slice, const qorv::TConvertOptions& options,
                    qorv::TRunAccount& account) {
  // A plan takes precedence: it prints its slices and returns, and the range, offset and counts
  // file of the other slice options are not used.
  if (slice.PlanBytes > 0) {
    std::vector<qorv::TSlicePlan> slices;
    const qorv::TRunStatus status =
        options.Table ? qorv::PlanTableSlices(options.OutputPath, options.InputPath, options.InstructionPath, account,
                                              options.TableOptions, slice.PlanBytes, slices)
                      : qorv::PlanSlices(options.OutputPath, options.InputPath, options.InstructionPath, account,
                                         slice.PlanBytes, slices);
    if (status != qorv::TRunStatus::Completed) return 1;
    const std::string lines = qorv::PlanLines(slices);
    // The flush lets a failed write to standard output show in the exit status; without it the
    // text could still sit in the buffer.
    return std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size() && std::fflush(stdout) == 0 ? 0 : 1;
  }
  qorv::TRunCounts counts;
  const qorv::TRunStatus status =
      options.Table ? qorv::RunTableConversion(options.OutputPath, options.InputPath, options.InstructionPath, account,
                                               options.TableOptions, slice.Slice, counts)
                    : qorv::RunConversion(options.OutputPath, options.InputPath, options.InstructionPath, account,
                                          slice.Slice, counts);
  // The counts are written before the status is tested, so a driver gets them, with their "end="
  // word, for a run that did not complete too.
  if (!slice.CountsPath.empty() && !WriteCounts(slice.CountsPath, counts)) {
    std::fprintf(stderr, "qorv-convert: cannot write %s\n", slice.CountsPath.c_str());
    return 1;
  }
  if (status != qorv::TRunStatus::Completed) return 1;
  return options.Strict && account.Warnings() > 0 ? 1 : 0;
}

// The columns of a table from its map; false after the message of a map that cannot be read.
bool ReadTableColumns(qorv::TConvertOptions& options) {
  std::FILE* file = std::fopen(options.MapPath.c_str(), "rb");
  std::string text;
  if (file != nullptr) {
    char buffer[65536];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    // A read error and the end of the file both end the loop above; ferror tells them apart and
    // has to be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) file = nullptr;
  }
  std::string error;
  // error stays empty when the file could not be opened or read, and the message then ends without
  // a reason.
  if (file == nullptr || !qorv::ReadTableMap(text, options.TableOptions.Columns, error)) {
    std::fprintf(stderr, "qorv-convert: %s is not a field map that can be read%s%s\n", options.MapPath.c_str(),
                 error.empty() ? "" : ": ", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The slice options first; the others, and the paths, from what they leave.
  qorv::TSliceOptions slice;
  // The program's name goes in first so that rest has the shape of an argv for
  // ParseConvertOptions; ParseSliceOptions adds nothing for argument 0.
  std::vector<char*> rest{argv[0]};
  std::string error;
  if (!qorv::ParseSliceOptions(argc, argv, slice, rest, error)) {
    std::fprintf(stderr, "qorv-convert: %s\n", error.c_str());
    return 2;
  }
  qorv::TConvertOptions options;
  // Slice options together with --help or --version make a wrong command line: the usage goes to
  // standard error with status 2, not to standard output with 0.
  if (!qorv::ParseConvertOptions(static_cast<int>(rest.size()), rest.data(), options) ||
      ((options.Help || options.Version) && slice.Given)) {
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
  // The rows of a slice vary in length: a slice of a table goes into a part file of its own.
  if (slice.Given && options.Table && slice.Slice.OutputAt >= 0) {
    std::fputs("qorv-convert: --table writes a slice into a file of its own, not at an offset\n", stderr);
    return 2;
  }
  // Done before a file is opened for writing, so a bad map leaves an existing output or report as
  // it was.
  if (options.Table && !ReadTableColumns(options)) return 2;
  // The places of a report and a check count records from the start of the whole file.
  if (slice.Given && options.ToHost) {
    std::fputs("qorv-convert: --to-host takes a whole file, not a slice\n", stderr);
    return 2;
  }
  // A map names fields by their host columns; the places of the run back are PC columns.
  if (options.ToHost && !options.MapPath.empty()) {
    std::fputs("qorv-convert: --map does not go with --to-host\n", stderr);
    return 2;
  }
  if (slice.Given && (options.Check || !options.ReportPath.empty())) {
    std::fputs("qorv-convert: --check and --report take a whole file, not a slice\n", stderr);
    return 2;
  }
  // A file the run writes must not be one it reads or another it writes: the report, the counts
  // and the output would replace it. An output that is the input or the instruction file is the
  // run's own refusal, with its message.
  const std::vector<qorv::TRunPath> read = {
      {"instruction file", options.InstructionPath}, {"input", options.InputPath}, {"map", options.MapPath}};
  qorv::TRunPath clash;
  std::vector<qorv::TRunPath> others = read;
  others.push_back({"output", options.OutputPath});
  // The map is the last element of read, so the first call compares the output with the map alone.
  // The second compares the report and the counts file with the three files read, the output and
  // each other. When --report names the OUTPUT_FILE, clash becomes the report and the status is 2.
  // Paths left empty never clash.
  if (qorv::FindPathClash({{"output", options.OutputPath}}, {read.back()}, clash) ||
      qorv::FindPathClash({{"report", options.ReportPath}, {"counts file", slice.CountsPath}}, others, clash)) {
    std::fprintf(stderr, "qorv-convert: the %s %s is a file of the run\n", clash.Role, clash.Path.c_str());
    return 2;
  }
  qorv::TStderrHost host;
  // account keeps a reference to host and, from UseMap on, a pointer to map. map is destroyed
  // before account, which works because the destructor of account touches the report alone.
  qorv::TRunAccount account(host);
  qorv::TFieldMap map;
  try {
    if (!options.MapPath.empty()) {
      // The map is read before the report is opened, since opening empties an existing file: a bad
      // map ends the run with the old report intact.
      if (!map.Read(options.MapPath)) {
        std::fprintf(stderr, "qorv-convert: %s is not a field map that can be read\n", options.MapPath.c_str());
        return 2;
      }
      account.UseMap(&map);
    }
    if (!options.ReportPath.empty() && !account.OpenReport(options.ReportPath, options.InstructionPath)) {
      std::fprintf(stderr, "qorv-convert: cannot write the report %s\n", options.ReportPath.c_str());
      return 1;
    }
  } catch (const std::exception&) {
    std::fputs("qorv-convert: out of memory\n", stderr);
    return 1;
  }
  // Set once the command line is accepted and before a run starts; a signal that comes earlier
  // still has its former action.
  qorv::CatchStopSignals();
  try {
    // Returns without CloseReport, as a report together with slice options was refused above and
    // none is open.
    if (slice.Given) return RunSliceOptions(slice, options, account);
    qorv::TRunCounts counts;
    qorv::TRunStatus status;
    // The plain and table conversions are not given counts, which is read below for a check alone.
    if (options.ToHost)
      status = options.Check ? qorv::CheckToHost(options.InputPath, options.InstructionPath, account, counts)
                             : qorv::RunToHost(options.OutputPath, options.InputPath,
                                               options.InstructionPath, account, counts);
    else
      status = options.Check   ? qorv::CheckConversion(options.InputPath, options.InstructionPath, account, counts)
               : options.Table ? qorv::RunTableConversion(options.OutputPath, options.InputPath,
                                                          options.InstructionPath, account, options.TableOptions)
                               : qorv::RunConversion(options.OutputPath, options.InputPath,
                                                     options.InstructionPath, account);
    // The report is ended before the result is judged, so a row that could not be written gives
    // status 1 even for a completed run. Without a report CloseReport returns true.
    if (!account.CloseReport()) {
      std::fprintf(stderr, "qorv-convert: cannot write the report %s\n", options.ReportPath.c_str());
      return 1;
    }
    // Printed before the status is tested, so a check that reached its summary shows its faults
    // even when it is not Completed.
    if (options.Check && qorv::ReachedSummary(counts)) account.WriteFaultTable(stdout, counts);
    if (status != qorv::TRunStatus::Completed) return 1;
    // A run with --strict and 3 warnings has completed by now and still ends with 1; without
    // --strict or --check the same run ends with 0.
    return (options.Check || options.Strict) && account.Warnings() > 0 ? 1 : 0;
  } catch (const std::exception& error) {
    // Shown through host, not account, so that no report row is tried here. A report still open is
    // closed by the destructor of account when main returns.
    host.ShowRunMessage(error.what());
    return 1;
  }
}
