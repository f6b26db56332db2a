// Options and paths of qorv-convert.

#include "ConvertOptions.h"

#include <string_view>
#include <vector>

namespace qorv {

bool ParseConvertOptions(int argc, char** argv, TConvertOptions& options) {
  std::vector<std::string> paths;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool last = i + 1 == argc;
    if (optionsEnded || argument.size() < 2 || argument.substr(0, 2) != "--") {
      paths.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" && argc == 2) {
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
    } else {
      return false;
    }
  }
  if (argc == 2 && std::string_view(argv[1]) == "-h") options.Help = true;
  if (options.Help || options.Version) return true;
  if (paths.size() != (options.Check ? 2u : 3u)) return false;
  options.InstructionPath = paths[0];
  options.InputPath = paths[1];
  if (!options.Check) options.OutputPath = paths[2];
  // A field map names the fields of a report or a table of faults.
  return options.MapPath.empty() || options.Check || !options.ReportPath.empty();
}

}  // namespace qorv
