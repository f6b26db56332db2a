// CSV fields as the report of qorv-convert, the table of its --check and the field map of
// qorv-copybook write them, and as qorv-convert reads that map back: one rule for all of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qorv {

// A field as it goes into a line: quoted, its quotes doubled, only when it holds a comma, a
// quote or a line break.
inline std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The fields of one line; a quoted field may hold commas and doubled quotes. A carriage return
// outside quotes is dropped, so lines ended by CR LF read as those ended by LF.
inline std::vector<std::string> SplitCsvLine(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace qorv
