// SPDX-License-Identifier: Apache-2.0
// Options with their values (as "--name VALUE" or "--name=VALUE"), flags and the one copybook.

#include "CommandLine.h"

#include "CopybookMessages.h"
#include "Limits.h"

namespace qorv::copybook {

// Turns the argument list into a TCommandLine and holds the usage text. ParseCommandLine goes
// through the arguments once from left to right: flags set a bool, an option with a value is
// matched to the string it fills and its value is checked, and the rest is kept as positional. It
// stops at the first wrong argument, so commandLine may be partly filled when it returns false.
// The positionals are counted only after the loop, because --help and --version need no copybook.
// The assertion breaks the build when a limit changes, since the usage text spells the limits as
// plain digits.
static_assert(MaxEntries == 99 && HostMaxEntries == 9999 && MaxRecordLength == 5000 &&
                  HostMaxRecordLength == 32760,
              "the usage text quotes the limits");

// The defaults named here repeat the initial values in TCopybookOptions, such as ebck and CR,LF,
// so a new default must be entered in both places.
const char* const UsageText =
    "usage: qorv-copybook [OPTIONS] COPYBOOK\n"
    "\n"
    "Reads a COBOL copybook and writes the qorv instruction file that converts its records,\n"
    "and on request a field map (CSV) of where each field lands in the output.\n"
    "\n"
    "  -o, --output FILE      write the instruction file here (default: standard output)\n"
    "  --map FILE             write the field map here\n"
    "  --text CODE            code of alphanumeric fields: ebc, ebck, ebca, or ibm930 or ibm939\n"
    "                         (mixed fields into sjis) (default ebck)\n"
    "  --kanji CODE           code of DBCS fields: jisk, euck or ibmk (default jisk)\n"
    "  --kanji-to CODE        target of DBCS fields: sjis or euc (default sjis)\n"
    "  --line-end END         none, CR, LF or CR,LF (default CR,LF)\n"
    "  --filler MODE          FILLER and unnamed items: text (converted by --text, or\n"
    "                         --kanji for DBCS) or copy (unchanged) (default text)\n"
    "  --record NAME          the 01-level record to use (default: the first)\n"
    "  --format FORMAT        fixed, rdw or bdw: writes the format= line (default: none)\n"
    "  --redefines NAME       use this REDEFINES item instead of the item it redefines\n"
    "                         (repeatable)\n"
    "  --free                 free-form source (default: fixed form, code in columns 8 to 72)\n"
    "  --encoding ENC         the copybook's encoding: auto, utf-8 or sjis (default auto: UTF-8\n"
    "                         when the file is valid UTF-8, else Shift_JIS)\n"
    "  --limits LIMITS        host: records up to 32760 bytes and 9999 conversion lines, with\n"
    "                         limits=host written first where needed (default); spec: refuse\n"
    "                         what needs more than 5000 bytes or 99 lines\n"
    "  --help, --version\n"
    "\n"
    "COPYBOOK \"-\" reads standard input. Messages go to standard error, one per line.\n"
    "Exit status: 0 when the instruction file was written (warnings included), 1 when the\n"
    "copybook cannot be turned into one (no file is written or changed), 2 for a wrong\n"
    "command line.\n";

bool ParseCommandLine(const std::vector<std::string>& arguments, TCommandLine& commandLine,
                      std::string& error) {
  std::vector<std::string> positional;
  TCopybookOptions& options = commandLine.Options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    // A lone "-" counts as a positional because it names standard input; after "--" so does a name
    // that begins with a dash.
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Help does not end the loop: a wrong option later on the line still makes the call fail.
    if (argument == "--help" || argument == "-h") {
      commandLine.Help = true;
      continue;
    }
    if (argument == "--version") {
      commandLine.Version = true;
      continue;
    }
    if (argument == "--free") {
      options.FreeForm = true;
      continue;
    }
    std::string value;
    bool hasValue = false;
    const std::size_t equals = argument.find('=');
    // Only the first '=' splits, so "--map=a=b.csv" gives "--map" and "a=b.csv". The short form is
    // not split: "-o=x" stays whole and is reported as unknown. "--free=yes" missed the flag test
    // above, is cut to "--free" here and then matches no option with a value.
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument.resize(equals);
      hasValue = true;
    }
    // The pointer says where the value goes and also tells the checks below which option is being
    // read. The two locals stand in for options that are not stored as one plain string.
    std::string* target = nullptr;
    std::string redefines;
    std::string encoding;
    if (argument == "-o" || argument == "--output") target = &commandLine.OutputPath;
    else if (argument == "--map") target = &commandLine.MapPath;
    else if (argument == "--text") target = &options.TextCode;
    else if (argument == "--kanji") target = &options.KanjiCode;
    else if (argument == "--kanji-to") target = &options.KanjiTarget;
    else if (argument == "--line-end") target = &options.LineEnd;
    else if (argument == "--filler") target = &options.Filler;
    else if (argument == "--record") target = &options.Record;
    else if (argument == "--format") target = &options.Format;
    else if (argument == "--redefines") target = &redefines;
    else if (argument == "--encoding") target = &encoding;
    else if (argument == "--limits") target = &options.Limits;
    if (target == nullptr) {
      error = MsgUnknownOption(argument);
      return false;
    }
    if (!hasValue) {
      if (i + 1 >= arguments.size()) {
        error = MsgOptionNeedsValue(argument);
        return false;
      }
      // The next argument is taken as it is, even with a leading dash, so "-o -" works. Moving i
      // keeps the loop from reading the value again as an argument.
      value = arguments[++i];
    }
    std::string lineEnd;
    // An empty value is refused for every option, so "--map=" is an error. The converted line end
    // is dropped here: options.LineEnd keeps the user's spelling and ConvertCopybook converts it
    // again.
    if (value.empty() || (target == &options.TextCode && !IsTextCode(value)) ||
        (target == &options.KanjiCode && !IsKanjiCode(value)) ||
        (target == &options.KanjiTarget && !IsKanjiTarget(value)) ||
        (target == &options.Format && !IsRecordFormat(value)) ||
        (target == &options.LineEnd && !LineEndValue(value, lineEnd)) ||
        (target == &encoding && !EncodingValue(value, options.Encoding)) ||
        (target == &options.Limits && !IsLimits(value)) ||
        (target == &options.Filler && !IsFillerMode(value))) {
      error = MsgBadOptionValue(argument, value);
      return false;
    }
    *target = value;
    // Each --redefines adds an item, while repeating another option replaces its earlier value.
    if (target == &redefines) options.Redefines.push_back(redefines);
  }
  if (commandLine.Help || commandLine.Version) return true;
  if (positional.size() != 1) {
    error = std::string(MsgOneCopybook);
    return false;
  }
  commandLine.CopybookPath = positional.front();
  return true;
}

}  // namespace qorv::copybook
