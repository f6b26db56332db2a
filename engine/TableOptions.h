// SPDX-License-Identifier: Apache-2.0
// A run that writes a table (CSV, TSV or JSON Lines, in Unicode) in place of fixed-width records:
// the same run, each kept record's converted output cut into the fields of a field map.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Engine.h"

namespace qorv {

enum class TTableFormat : std::uint8_t { Csv, Tsv, JsonLines };
enum class TTableTrim : std::uint8_t { None, Right, Both };
enum class TTableEncoding : std::uint8_t { Utf8, Utf8Bom, Sjis };

// One row of a field map (the columns qorv-copybook --map writes), by name.
struct TTableColumn {
  std::string Name;  // UTF-8
  std::int32_t InputStart = 0;  // 1-based, inclusive, as the conversion lines count
  std::int32_t InputEnd = 0;
  std::int32_t OutputStart = 0;  // 1-based, inclusive, in the converted output record
  std::int32_t OutputEnd = 0;
  std::string Code;    // the conversion line's source code
  std::string Target;  // its target code
  std::int32_t Line = 0;  // the line of the map it was read from, 1-based
};

struct TTableOptions {
  TTableFormat Format = TTableFormat::Csv;
  TTableTrim Trim = TTableTrim::Right;
  TTableEncoding Encoding = TTableEncoding::Utf8;
  bool Header = true;        // CSV and TSV: a first line of the field names
  bool JsonNumbers = false;  // JSON Lines: number fields as JSON numbers, not strings
  std::vector<TTableColumn> Columns;
  // The stop request and threads of a run; Never keeps the whole run on the calling thread.
  bool OneThread = false;
};

// Reads a field map (a CSV text whose header names at least "field", "input_start", "input_end",
// "output_start", "output_end", "code" and "target"); its rows that copy their bytes unchanged (no
// target) are left out. False, with `error` set, when the text is no such map.
bool ReadTableMap(std::string_view text, std::vector<TTableColumn>& columns, std::string& error);

// A run that writes the table. The map is checked against the instructions before the output is
// touched: a map that does not fit them ends the run with a message naming its line.
TRunStatus RunTableConversion(std::string_view outputPath, std::string_view inputPath,
                              std::string_view instructionPath, TRunHost& host,
                              const TTableOptions& table);

// A table run over a slice of the input (TRunSlice), into an output of its own (a slice of a
// table cannot be placed in the one output: rows vary in length), giving its counts.
TRunStatus RunTableConversion(std::string_view outputPath, std::string_view inputPath,
                              std::string_view instructionPath, TRunHost& host, const TTableOptions& table,
                              const TRunSlice& slice, TRunCounts& counts);

// PlanSlices for table runs: the map checked too, and every slice's output place unknown (-1).
TRunStatus PlanTableSlices(std::string_view outputPath, std::string_view inputPath,
                           std::string_view instructionPath, TRunHost& host, const TTableOptions& table,
                           std::int64_t sliceBytes, std::vector<TSlicePlan>& slices);

}  // namespace qorv
