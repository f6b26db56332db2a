// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes as an instruction file, through the reader and the checks. When the checks pass,
// what the record loop relies on must hold, or the target aborts.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CodeNames.h"
#include "Engine.h"
#include "FuzzHost.h"

using namespace qorv;

namespace {

void CheckUsable(const TConvInstructions& in) {
  if (in.RecordLength < 1 || in.RecordLength > RecordLengthLimit(in)) std::abort();
  if (in.RecordLength > MaxRecordLength && in.Limits != 'h') std::abort();
  if (in.EntryCount < 0 || in.EntryCount > EntryLimit(in)) std::abort();
  int previousEnd = 0;
  for (int i = 0; i < in.EntryCount; ++i) {
    const TConvEntry& e = in.Entries[i];
    if (e.StartColumn < 1 || e.StartColumn > e.EndColumn || e.EndColumn > in.RecordLength) std::abort();
    if (e.StartColumn <= previousEnd) std::abort();  // ordered, no shared column
    previousEnd = e.EndColumn;
    const TSourceCode source = ParseSourceCode(e.FromCode);
    const TTargetCode target = ParseTargetCode(e.ToCode);
    if (source == TSourceCode::Unknown || target == TTargetCode::Unknown) std::abort();
    if (IsKanjiSource(source) && ((e.EndColumn - e.StartColumn + 1) % 2 != 0 || target == TTargetCode::Jis))
      std::abort();
    if (source == TSourceCode::Ibmk && (e.EndColumn - e.StartColumn + 1) % 2 != 0) std::abort();
    if (IsIbmHostPairingWrong(source, target)) std::abort();
    if (IsIbmPackedPairingWrong(source, target)) std::abort();
  }
  const TRecordSelector& s = in.Selector;
  if (s.Enabled == '1') {
    if (s.KeyLength < 1 || s.StartColumn < 1 || s.EndColumn > in.RecordLength) std::abort();
    if (std::strlen(s.KeyText) < 2 * static_cast<std::size_t>(s.KeyLength)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* file = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  TConvInstructions instructions;
  fuzz::TFuzzHost host;
  host.Keep = false;  // the messages are checked as they come; none is compared afterwards
  ReadInstructions(file, instructions, host);
  std::fclose(file);
  if (instructions.EntryCount > EntryLimit(instructions)) std::abort();
  if (instructions.EntryCount > MaxEntries && instructions.Limits != 'h') std::abort();
  if (instructions.Entries.size() != static_cast<std::size_t>(instructions.EntryCount)) std::abort();
  if (CheckInstructions(instructions, host)) CheckUsable(instructions);
  return 0;
}
