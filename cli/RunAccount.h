// SPDX-License-Identifier: Apache-2.0
// An account of a run for qorv-convert: every message passed on to the host that shows it, and
// written with its place as a row of the report (--report), the faults counted by range and
// message for the table of a check (--check) and for --strict.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Engine.h"
#include "FieldMap.h"
#include "QuotedInstructionLines.h"

namespace qorv {

class TRunAccount final : public TRunHost {
 public:
  explicit TRunAccount(TRunHost& shown) : Shown(shown) {}
  ~TRunAccount();

  // Starts the report: its header row now, a row per message from here on. False when the file
  // cannot be created.
  bool OpenReport(const std::string& path, const std::string& instructionPath);
  // Names the fields of the ranges by a map of qorv-copybook.
  void UseMap(const TFieldMap* map) { Map = map; }
  // Ends the report; false when a row could not be written.
  bool CloseReport();

  void ShowRunMessage(std::string_view text) override;
  void SetProgress(int position) override { Shown.SetProgress(position); }
  bool StopRequested() override { return Shown.StopRequested(); }
  // A warning about a field whose place the loop did not give.
  void ShowRunWarning(std::string_view text) override;
  void ShowPlacedMessage(std::string_view text, const TMessagePlace& place) override;

  // Messages of faulty fields: warnings, as the record is still converted and written.
  std::int64_t Warnings() const { return WarningCount; }

  // The faults per range, field and message, ranges in column order: the table of a check.
  void WriteFaultTable(std::FILE* to, const TRunCounts& counts) const;

 private:
  struct TFaultCount {
    std::int32_t StartColumn;
    std::int32_t EndColumn;
    std::string Field;  // by the map: the range's, or in a range of several fields, the one at fault
    std::string Code;
    std::string Message;
    std::int64_t Count;
  };

  void WriteRow(std::string_view text, const TMessagePlace& place, const std::string& field);
  std::string FieldName(const TConvEntry* entry) const;
  // The field a row of `text` names: the range's, or, for a range of several fields, the field
  // that holds the faulty bytes.
  std::string FaultFieldName(std::string_view text, const TMessagePlace& place);

  TRunHost& Shown;
  std::FILE* Report = nullptr;
  bool ReportFailed = false;
  const TFieldMap* Map = nullptr;
  TInstructionLines InstructionLines;  // the lines of the instruction file that rows quote
  std::int64_t WarningCount = 0;
  struct TLastFault {
    const TConvEntry* Entry = nullptr;
    std::int64_t Record = 0;
    std::string Text;
    std::size_t Nth = 0;  // of the faults of this range, record and message
  } LastFault;
  std::vector<TFaultCount> Faults;
};

}  // namespace qorv
