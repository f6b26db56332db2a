// SPDX-License-Identifier: Apache-2.0
// Messages as the lines that go to standard error.

#include "Diagnostics.h"

#include "CopybookMessages.h"

namespace qorv::copybook {

std::vector<std::string> TDiagnostics::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(List.size());
  for (const TDiagnostic& item : List)
    lines.push_back(item.Line > 0 ? LinePrefix(item.Line) + item.Text : item.Text);
  return lines;
}

}  // namespace qorv::copybook
