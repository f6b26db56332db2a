// SPDX-License-Identifier: Apache-2.0
// Reading the field map of qorv-copybook.

#include "FieldMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <sstream>

#include "Csv.h"
#include "FieldMapColumns.h"

namespace qorv {
namespace {

// Loads a CSV field map into a list and finds a field's name by its input columns. The columns of
// the file are found by their header names, so their order is free and further ones are ignored.
// Both lookups scan the whole list, as fields may nest, and choose the narrowest that fits. Read
// has to succeed first; on an empty list they return an empty name.
int ColumnOf(const std::vector<std::string>& header, TFieldMapColumn column) {
  const std::string_view name = FieldMapColumnNames[column];
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool TFieldMap::Read(const std::string& path) {
  // The map is read whole, up to a size no map of a record's fields comes near: a path such as
  // /dev/zero would otherwise be read without end.
  std::string content;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  std::size_t count = 0;
  // Stops after the piece that passes the limit, so an oversized file is seen as such with at most
  // one buffer too much in memory.
  while (content.size() <= MaxMapBytes && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    content.append(buffer, count);
  // Has to be asked before fclose, after which the stream is gone.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed || content.size() > MaxMapBytes) return false;
  std::istringstream lines(content);
  std::string line;
  if (!std::getline(lines, line)) return false;
  const std::vector<std::string> header = SplitCsvLine(line);
  const int name = ColumnOf(header, MapField);
  const int start = ColumnOf(header, MapInputStart);
  const int end = ColumnOf(header, MapInputEnd);
  if (name < 0 || start < 0 || end < 0) return false;
  const auto needed = static_cast<std::size_t>(std::max({name, start, end}));
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = SplitCsvLine(line);
    // Rows too short to hold all three columns, blank lines among them, are skipped.
    if (fields.size() <= needed) continue;
    // strtoll yields 0 where a cell holds no number.
    Fields.push_back({fields[static_cast<std::size_t>(name)],
                      std::strtoll(fields[static_cast<std::size_t>(start)].c_str(), nullptr, 10),
                      std::strtoll(fields[static_cast<std::size_t>(end)].c_str(), nullptr, 10)});
  }
  return true;
}

std::string TFieldMap::FieldOf(std::int32_t start, std::int32_t end) const {
  const TField* best = nullptr;
  for (const TField& field : Fields) {
    // An exact match wins at once, even if an enclosing field came earlier.
    if (field.Start == start && field.End == end) return field.Name;
    // With fields 1-20 and 5-10, the range 6-8 gives 5-10, and 8-12 gives 1-20. Among equal widths
    // the first in the map stays.
    if (field.Start <= start && end <= field.End &&
        (best == nullptr || field.End - field.Start < best->End - best->Start))
      best = &field;
  }
  return best == nullptr ? std::string() : best->Name;
}

std::string TFieldMap::FieldAt(std::int64_t column) const {
  const TField* best = nullptr;
  for (const TField& field : Fields)
    if (field.Start <= column && column <= field.End &&
        (best == nullptr || field.End - field.Start < best->End - best->Start))
      best = &field;
  return best == nullptr ? std::string() : best->Name;
}

}  // namespace qorv
