// SPDX-License-Identifier: Apache-2.0
// The field map that qorv-copybook writes beside its instruction file: the name of each field and
// the input columns it takes, to name the range of a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorv {

class TFieldMap {
 public:
  // Reads a map (a CSV file whose header names "field", "input_start" and "input_end"); false when
  // the file cannot be read or is no such map.
  bool Read(const std::string& path);
  // The largest map read.
  static constexpr std::size_t MaxMapBytes = 64 << 20;

  // The field that holds the columns from `start` to `end` (1-based, inclusive): the one that
  // starts there, else the smallest that holds them; empty for none.
  std::string FieldOf(std::int32_t start, std::int32_t end) const;
  // The smallest field that holds column `column`; empty for none.
  std::string FieldAt(std::int64_t column) const;

 private:
  struct TField {
    std::string Name;
    std::int64_t Start;
    std::int64_t End;
  };
  std::vector<TField> Fields;
};

}  // namespace qorv
