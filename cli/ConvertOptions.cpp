// SPDX-License-Identifier: Apache-2.0
// Options and paths of qorv-convert.

#include "ConvertOptions.h"

#include <string_view>
#include <vector>

namespace qorv {
namespace {

// Turns the command line into a TConvertOptions: one pass sorts the arguments into options and
// paths, and the checks after it refuse combinations that do not go together. The small readers
// match a value's exact text and leave their target as it was when they do not know it. Paths are
// assigned only after the pass, since --check may stand after them and changes how many are
// needed. On false the options may be partly filled.
bool ReadTableFormat(std::string_view text, TTableFormat& format) {
  if (text == "csv") return format = TTableFormat::Csv, true;
  if (text == "tsv") return format = TTableFormat::Tsv, true;
  if (text == "jsonl") return format = TTableFormat::JsonLines, true;
  return false;
}

bool ReadTrim(std::string_view text, TTableTrim& trim) {
  if (text == "none") return trim = TTableTrim::None, true;
  if (text == "right") return trim = TTableTrim::Right, true;
  if (text == "both") return trim = TTableTrim::Both, true;
  return false;
}

bool ReadEncoding(std::string_view text, TTableEncoding& encoding) {
  if (text == "utf-8") return encoding = TTableEncoding::Utf8, true;
  if (text == "utf-8-bom") return encoding = TTableEncoding::Utf8Bom, true;
  if (text == "sjis") return encoding = TTableEncoding::Sjis, true;
  return false;
}

}  // namespace

bool ParseConvertOptions(int argc, char** argv, TConvertOptions& options) {
  std::vector<std::string> paths;
  TTableOptions& table = options.TableOptions;
  bool tableOption = false;  // an option that only a table takes
  bool encodingGiven = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Keeps the options that take a value from reading past argv: as the last argument they match
    // no branch and end in the refusal below.
    const bool last = i + 1 == argc;
    // A lone "-" or "-x" counts as a path.
    if (optionsEnded || argument.size() < 2 || argument.substr(0, 2) != "--") {
      paths.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" && argc == 2) {
      // Accepted only as the sole argument; beside others it is refused as unknown.
      options.Help = true;
    } else if (argument == "--version" && argc == 2) {
      options.Version = true;
    } else if (argument == "--check") {
      options.Check = true;
    } else if (argument == "--to-host") {
      options.ToHost = true;
    } else if (argument == "--strict") {
      options.Strict = true;
    } else if (argument == "--report" && !last) {
      options.ReportPath = argv[++i];
    } else if (argument == "--map" && !last) {
      options.MapPath = argv[++i];
    } else if (argument == "--table" && !last) {
      if (!ReadTableFormat(argv[++i], table.Format)) return false;
      options.Table = true;
    } else if (argument == "--trim" && !last) {
      if (!ReadTrim(argv[++i], table.Trim)) return false;
      tableOption = true;
    } else if (argument == "--encoding" && !last) {
      if (!ReadEncoding(argv[++i], table.Encoding)) return false;
      // Remembered apart from the value, so that the check for JSON Lines judges only an encoding
      // that was asked for.
      tableOption = encodingGiven = true;
    } else if (argument == "--no-header") {
      table.Header = false;
      tableOption = true;
    } else if (argument == "--json-numbers" && !last) {
      if (std::string_view(argv[++i]) == "number") {
        table.JsonNumbers = true;
      } else if (std::string_view(argv[i]) != "string") {
        // "string" passes and leaves JsonNumbers as it is; any other word is refused.
        return false;
      }
      tableOption = true;
    } else {
      return false;
    }
  }
  // The loop has taken "-h" for a path, so it is recognised here, before the paths are counted.
  if (argc == 2 && std::string_view(argv[1]) == "-h") options.Help = true;
  if (options.Help || options.Version) return true;
  if (paths.size() != (options.Check ? 2u : 3u)) return false;
  options.InstructionPath = paths[0];
  options.InputPath = paths[1];
  if (!options.Check) options.OutputPath = paths[2];
  if (options.Table) {
    // A table takes its columns from the map, and writes an output: no check. JSON Lines is
    // UTF-8 only.
    const bool json = table.Format == TTableFormat::JsonLines;
    // For example, jsonl with sjis is refused, and so is csv with --json-numbers number.
    return !options.MapPath.empty() && !options.Check &&
           !(json && encodingGiven && table.Encoding != TTableEncoding::Utf8) && !(!json && table.JsonNumbers);
  }
  // Without --table even a harmless value, such as --trim none, is refused.
  if (tableOption) return false;
  // A field map names the fields of a report or a table of faults.
  return options.MapPath.empty() || options.Check || !options.ReportPath.empty();
}

}  // namespace qorv
