// SPDX-License-Identifier: Apache-2.0
// qorv-copybook's library face: a COBOL copybook in, an instruction file for qorv and a field map
// out. The stages (source form, tokens, entries, item tree, layout, writer) have headers of their
// own; this runs them in order and stops at the first stage that refuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SourceEncoding.h"

namespace qorv::copybook {

struct TCopybookOptions {
  std::string TextCode = "ebck";     // "ebc", "ebck", "ebca", "ibm930" or "ibm939"
  std::string KanjiCode = "jisk";    // "jisk", "euck" or "ibmk"
  std::string KanjiTarget = "sjis";  // "sjis" or "euc"
  std::string LineEnd = "CR,LF";     // "none", "CR", "LF" or "CR,LF"
  std::string Record;                // the 01-level record to use; empty: the first
  std::string Format;                // "fixed", "rdw" or "bdw": the "format=" line; empty: none
  std::vector<std::string> Redefines;  // REDEFINES items to use in place of what they redefine
  bool FreeForm = false;
  TSourceEncoding Encoding = TSourceEncoding::Auto;
  std::string Limits = "host";  // "host": past 99 lines or 5,000 bytes with "limits=host"; "spec": refused
  std::string Filler = "text";       // FILLER and unnamed items: "text" (converted) or "copy"
};

struct TCopybookResult {
  bool Written = false;  // false: the copybook was refused and nothing may be written
  std::string Instructions;
  std::string Map;
  std::vector<std::string> Messages;  // one line each, in order, the closing line last
};

TCopybookResult ConvertCopybook(std::string_view source, const TCopybookOptions& options);

// The accepted values of the options, as the command line checks them.
bool IsTextCode(std::string_view code);
// The IBM host mixed codes: text with double-byte runs between SO and SI, written as Shift_JIS.
bool IsMixedTextCode(std::string_view code);
bool IsKanjiCode(std::string_view code);
bool IsKanjiTarget(std::string_view code);
bool IsRecordFormat(std::string_view format);
bool IsLimits(std::string_view limits);
bool IsFillerMode(std::string_view mode);
// The "code=" value for a --line-end value (letters in any case), "" for "none"; false if unknown.
bool LineEndValue(std::string_view end, std::string& value);

}  // namespace qorv::copybook
