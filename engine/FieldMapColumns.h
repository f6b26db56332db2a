// SPDX-License-Identifier: Apache-2.0
// The columns of the field map that qorv-copybook writes beside its instruction file, as it writes
// them and as qorv-convert finds them by name to name the range of a message.
#pragma once

#include <string>
#include <string_view>

namespace qorv {

enum TFieldMapColumn {
  MapField,        // the field's path of names
  MapInputStart,   // its first input column, 1-based
  MapInputEnd,     // its last input column
  MapOutputStart,  // its first output column
  MapOutputEnd,    // its last output column
  MapCode,         // its code, as the conversion line names it
  MapTarget,       // its target code
  MapDecimals,     // a number's decimals; empty for text
  MapColumnCount,
};

inline constexpr std::string_view FieldMapColumnNames[MapColumnCount] = {
    "field", "input_start", "input_end", "output_start", "output_end", "code", "target", "decimals",
};

// The map's first line: the column names, its line feed included.
inline std::string FieldMapHeader() {
  std::string header;
  for (const std::string_view name : FieldMapColumnNames) {
    if (!header.empty()) header += ',';
    header += name;
  }
  return header + '\n';
}

}  // namespace qorv
