// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes as a copybook: the reader never crashes, and every instruction file it writes is
// one that the engine's own reader and checks accept, with a field map that stays inside the record.
// The first byte picks the options (source form, codes, line end, a --redefines name); the rest is
// the copybook.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Copybook.h"
#include "Engine.h"
#include "FuzzHost.h"

using namespace qorv;

namespace {

copybook::TCopybookOptions OptionsFrom(std::uint8_t flags) {
  static const char* const TextCodes[] = {"ebc", "ebck", "ebca", "ebck"};
  static const char* const LineEnds[] = {"CR,LF", "CR", "LF", "none"};
  copybook::TCopybookOptions options;
  options.FreeForm = (flags & 0x01) != 0;
  options.TextCode = TextCodes[(flags >> 1) & 3];
  options.KanjiCode = (flags & 0x08) != 0 ? "euck" : "jisk";
  options.KanjiTarget = (flags & 0x10) != 0 ? "euc" : "sjis";
  options.LineEnd = LineEnds[(flags >> 5) & 3];
  if ((flags & 0x80) != 0) options.Redefines.push_back("B");
  return options;
}

// Each map row names columns inside the record, in column order, and output columns that follow
// one another. The numbers are read from the right, as a field name may hold a comma.
void CheckMap(const std::string& map, std::int32_t recordLength) {
  std::istringstream lines(map);
  std::string line;
  std::getline(lines, line);
  if (line != "field,input_start,input_end,output_start,output_end,code,target,decimals") std::abort();
  long lastInput = 0, lastOutput = 0;
  while (std::getline(lines, line)) {
    std::string pieces[7];
    std::size_t end = line.size();
    for (int i = 6; i >= 0; --i) {
      const std::size_t comma = end == 0 ? std::string::npos : line.rfind(',', end - 1);
      if (comma == std::string::npos) std::abort();
      pieces[i] = line.substr(comma + 1, end - comma - 1);
      end = comma;
    }
    const long inputStart = std::stol(pieces[0]), inputEnd = std::stol(pieces[1]);
    const long outputStart = std::stol(pieces[2]), outputEnd = std::stol(pieces[3]);
    if (inputStart <= lastInput || inputEnd < inputStart || inputEnd > recordLength) std::abort();
    if (outputStart <= lastOutput || outputEnd < outputStart) std::abort();
    lastInput = inputEnd;
    lastOutput = outputEnd;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
  copybook::TCopybookResult result = copybook::ConvertCopybook(source, OptionsFrom(data[0]));
  if (result.Messages.empty()) std::abort();  // the closing line at least
  if (!result.Written) {
    if (!result.Instructions.empty() || !result.Map.empty()) std::abort();
    return 0;
  }
  std::FILE* file = ::fmemopen(result.Instructions.data(), result.Instructions.size(), "rb");
  if (file == nullptr) return 0;
  TConvInstructions instructions;
  fuzz::TFuzzHost host;
  ReadInstructions(file, instructions, host);
  std::fclose(file);
  // The reader's only message is its warning on reaching its last conversion line.
  if (host.Messages.size() != (instructions.EntryCount == EntryLimit(instructions) ? 1u : 0u)) std::abort();
  if (!CheckInstructions(instructions, host)) std::abort();
  CheckMap(result.Map, instructions.RecordLength);
  return 0;
}
