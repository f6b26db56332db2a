// Reading the field map of qorv-copybook.

#include "FieldMap.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "Csv.h"
#include "FieldMapColumns.h"

namespace qorv {
namespace {

int ColumnOf(const std::vector<std::string>& header, TFieldMapColumn column) {
  const std::string_view name = FieldMapColumnNames[column];
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool TFieldMap::Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  if (!file || !std::getline(file, line)) return false;
  const std::vector<std::string> header = SplitCsvLine(line);
  const int name = ColumnOf(header, MapField);
  const int start = ColumnOf(header, MapInputStart);
  const int end = ColumnOf(header, MapInputEnd);
  if (name < 0 || start < 0 || end < 0) return false;
  const auto needed = static_cast<std::size_t>(std::max({name, start, end}));
  while (std::getline(file, line)) {
    const std::vector<std::string> fields = SplitCsvLine(line);
    if (fields.size() <= needed) continue;
    Fields.push_back({fields[static_cast<std::size_t>(name)],
                      std::strtoll(fields[static_cast<std::size_t>(start)].c_str(), nullptr, 10),
                      std::strtoll(fields[static_cast<std::size_t>(end)].c_str(), nullptr, 10)});
  }
  return !file.bad();
}

std::string TFieldMap::FieldOf(std::int32_t start, std::int32_t end) const {
  const TField* best = nullptr;
  for (const TField& field : Fields) {
    if (field.Start == start && field.End == end) return field.Name;
    if (field.Start <= start && end <= field.End &&
        (best == nullptr || field.End - field.Start < best->End - best->Start))
      best = &field;
  }
  return best == nullptr ? std::string() : best->Name;
}

}  // namespace qorv
