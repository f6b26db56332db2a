// SPDX-License-Identifier: Apache-2.0
// The first stage of the copybook reader: source lines into one logical text. Fixed form keeps
// columns 8 to 72, drops comment and debugging lines and joins continuation lines; free form keeps
// whole lines. "*>" starts a comment to the end of the line in both forms.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Diagnostics.h"
#include "SourceEncoding.h"

namespace qorv::copybook {

struct TSourceText {
  std::string Text;  // code of every line, lines apart by a line feed, literals always closed
  std::vector<std::pair<std::size_t, int>> LineStarts;  // (offset in Text, source line), ascending

  // The source line that the character at `offset` came from.
  int LineAt(std::size_t offset) const;
};

// `encoding` Auto: UTF-8 when the source is valid UTF-8 (or starts with its byte order mark), else
// Shift_JIS. The text comes back in UTF-8.
TSourceText ReadSourceText(std::string_view source, bool freeForm, TSourceEncoding encoding,
                           TDiagnostics& diagnostics);

}  // namespace qorv::copybook
