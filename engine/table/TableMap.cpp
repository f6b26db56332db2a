// SPDX-License-Identifier: Apache-2.0
// Reading a field map and checking it against the instructions.

#include "table/TableMap.h"

#include <cstring>

#include "CodeNames.h"
#include "Csv.h"
#include "FieldMapColumns.h"
#include "Messages.h"

namespace qorv {
namespace {

// Turns the text of a field map into columns, then ties each column to a conversion line and to
// its bytes in the output record. ReadTableMap finds its columns by header name, so their order in
// the map is free, and notes each row's line number for later refusals. PlaceTableFields takes
// those columns and stops at the first that does not fit, returning its message.
int ColumnOf(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

// A column number of the map: digits only, at most nine of them.
bool ReadPosition(const std::string& text, std::int32_t& value) {
  // Nine digits reach 999999999 at most, so the sum below cannot overflow 32 bits.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::string Refusal(const TTableColumn& column, std::string_view reason) {
  std::string text(MsgTableMapLineBefore);
  text += std::to_string(column.Line);
  text += MsgTableMapLineAfter;
  text += "（" + column.Name + "）";
  text += reason;
  return text;
}

// The stored code may fill its whole field without a terminator, hence the bounded length. Equal
// lengths are required first, so a mere prefix does not match.
bool Same(const char* code, const std::string& name) {
  return ::strnlen(code, CodeFieldSize) == name.size() && std::memcmp(code, name.data(), name.size()) == 0;
}

}  // namespace

// On failure `columns` keeps the rows read before the bad one.
bool ReadTableMap(std::string_view text, std::vector<TTableColumn>& columns, std::string& error) {
  columns.clear();
  // Where each column a table needs stands in the map: every one before the decimals.
  int at[MapDecimals];
  std::int32_t line = 0;
  bool headerRead = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view lineText = text.substr(0, end);
    // A last line without a newline leaves nothing behind and so ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Header and blank lines count too, so the number matches the map as an editor shows it.
    ++line;
    const std::vector<std::string> fields = SplitCsvLine(lineText);
    if (!headerRead) {
      for (int i = 0; i < MapDecimals; ++i) {
        const std::string_view name = FieldMapColumnNames[i];
        at[i] = ColumnOf(fields, name);
        if (at[i] < 0) return error = "the header names no " + std::string(name), false;
      }
      headerRead = true;
      continue;
    }
    if (lineText.empty() || lineText == "\r") continue;
    const auto field = [&](TFieldMapColumn i) -> const std::string& {
      static const std::string None;
      const auto index = static_cast<std::size_t>(at[i]);
      // A row shorter than the header reads as empty in its absent columns.
      return index < fields.size() ? fields[index] : None;
    };
    // A field copied unchanged has no target: it is no column of the table.
    if (field(MapTarget).empty()) continue;
    TTableColumn column;
    column.Name = field(MapField);
    column.Code = field(MapCode);
    column.Target = field(MapTarget);
    column.Line = line;
    // Zero and reversed ranges pass here; PlaceTableFields refuses them.
    if (!ReadPosition(field(MapInputStart), column.InputStart) ||
        !ReadPosition(field(MapInputEnd), column.InputEnd) ||
        !ReadPosition(field(MapOutputStart), column.OutputStart) ||
        !ReadPosition(field(MapOutputEnd), column.OutputEnd))
      return error = "line " + std::to_string(line) + " holds no column numbers", false;
    columns.push_back(std::move(column));
  }
  // A header with no rows is accepted here and refused by PlaceTableFields.
  if (!headerRead) return error = "the map is empty", false;
  return true;
}

std::string PlaceTableFields(const TConvInstructions& instructions, std::size_t outputLength,
                             const std::vector<TTableColumn>& columns, std::vector<TTableField>& fields,
                             std::vector<std::int32_t>& entries) {
  // Both lists grow together, so one column index serves both; TTableRun finds a fault's
  // conversion line that way.
  fields.clear();
  entries.clear();
  if (columns.empty()) return std::string(MsgTableMapEmpty);
  for (const TTableColumn& column : columns) {
    std::int32_t found = -1;
    for (std::int32_t i = 0; i < instructions.EntryCount; ++i) {
      const TConvEntry& entry = instructions.Entries[static_cast<std::size_t>(i)];
      // A field may be part of a line: 11 to 20 fits in 1 to 80 when both codes agree. The first
      // such line wins.
      if (entry.StartColumn <= column.InputStart && column.InputEnd <= entry.EndColumn &&
          column.InputStart <= column.InputEnd && Same(entry.FromCode, column.Code) &&
          Same(entry.ToCode, column.Target)) {
        found = i;
        break;
      }
    }
    if (found < 0) return Refusal(column, MsgTableFieldOutsideLine);
    const TConvEntry& entry = instructions.Entries[static_cast<std::size_t>(found)];
    const TTargetCode target = ParseTargetCode(entry.ToCode);
    const bool packed = ParseSourceCode(entry.FromCode) == TSourceCode::Pac;
    if (target == TTargetCode::Pac || target == TTargetCode::Zone || (packed && target != TTargetCode::String))
      return Refusal(column, MsgTableBinaryField);
    if (target == TTargetCode::String &&
        (entry.StartColumn != column.InputStart || entry.EndColumn != column.InputEnd))
      return Refusal(column, MsgTableNumberNotWholeLine);
    if (column.OutputStart < 1 || column.OutputEnd < column.OutputStart ||
        static_cast<std::size_t>(column.OutputEnd) > outputLength)
      return Refusal(column, MsgTableOutputOutsideRecord);
    TTableField field;
    // Map columns are 1-based with the end included: 5 to 8 gives Start 4, Length 4.
    field.Start = static_cast<std::size_t>(column.OutputStart - 1);
    field.Length = static_cast<std::size_t>(column.OutputEnd - column.OutputStart + 1);
    field.Form = target == TTargetCode::String ? TFieldForm::Number
                 : target == TTargetCode::Sjis ? TFieldForm::Sjis
                 : target == TTargetCode::Euc  ? TFieldForm::Euc
                                               : TFieldForm::Jis;
    fields.push_back(field);
    entries.push_back(found);
  }
  return {};
}

}  // namespace qorv
