// SPDX-License-Identifier: Apache-2.0
// The last stage: the fields of a layout into the instruction file (one conversion line per
// number, one per run of adjacent text or DBCS fields) and the field map that says where each
// named field lands in the output record.
#pragma once

#include <string>
#include <string_view>

#include "Diagnostics.h"
#include "Layout.h"

namespace qorv::copybook {

struct TWriterOptions {
  std::string_view TextCode = "ebck";   // code of text fields: "ebc", "ebck", "ebca", "ibm930", "ibm939"
  std::string_view KanjiCode = "jisk";  // code of DBCS fields: "jisk", "euck" or "ibmk"
  std::string_view KanjiTarget = "sjis";
  std::string_view LineEnd = "CR,LF";  // the value of the "code=" line; empty for none
  std::string_view Format;             // the value of the "format=" line; empty for none
  // Whether a layout beyond 99 lines or 5,000 bytes is written with "limits=host" first (or
  // refused, for tools bound to those limits).
  bool HostLimits = true;
  // FILLER and unnamed items converted as text (DBCS ones as kanji), so the output holds no raw
  // EBCDIC; otherwise copied unchanged, as slack bytes are.
  bool FillerAsText = true;
};

struct TWrittenFiles {
  std::string Instructions;
  std::string Map;
  int LineCount = 0;
};

bool WriteInstructions(const TLayout& layout, const TWriterOptions& options, TWrittenFiles& files,
                       TDiagnostics& diagnostics);

// Bytes that a conversion writes for a field; the same for every content of the field.
std::int64_t OutputLength(TFieldKind kind, std::int64_t size, int decimals);

}  // namespace qorv::copybook
