// SPDX-License-Identifier: Apache-2.0
// CSV fields as the report of qorv-convert, the table of its --check, the field map of
// qorv-copybook and the tables of qorv-convert --table write them (TSV the same way with a tab
// between fields), and as qorv-convert reads that map back: one rule for all of them. A field is
// enclosed in quotes only when it holds the delimiter, a quote, CR or LF, and a quote inside it is
// doubled.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

constexpr bool IsCsvSpecial(unsigned char c, char delimiter) {
  return c == static_cast<unsigned char>(delimiter) || c == '"' || c == '\r' || c == '\n';
}

inline bool NeedsCsvQuotes(std::string_view text, char delimiter = ',') {
  for (const char c : text)
    if (IsCsvSpecial(static_cast<unsigned char>(c), delimiter)) return true;
  return false;
}

// Encloses the `size` bytes at `field` in quotes, doubling each quote among them, where they
// stand; `field` has room for twice `size` and two more. Returns the new size.
inline std::size_t QuoteCsvFieldInPlace(std::uint8_t* field, std::size_t size) {
  std::size_t quotes = 0;
  for (std::size_t i = 0; i < size; ++i) quotes += field[i] == '"';
  std::size_t to = size + quotes + 2;
  const std::size_t quoted = to;
  field[--to] = '"';
  for (std::size_t from = size; from-- > 0;) {
    field[--to] = field[from];
    if (field[from] == '"') field[--to] = '"';
  }
  field[0] = '"';
  return quoted;
}

// `text` as one field of a line.
inline std::string CsvField(std::string_view text, char delimiter = ',') {
  if (!NeedsCsvQuotes(text, delimiter)) return std::string(text);
  std::string quoted(text.size() * 2 + 2, '\0');
  std::copy(text.begin(), text.end(), quoted.begin());
  quoted.resize(QuoteCsvFieldInPlace(reinterpret_cast<std::uint8_t*>(quoted.data()), text.size()));
  return quoted;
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
