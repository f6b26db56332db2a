// SPDX-License-Identifier: Apache-2.0
// What a run that writes a table holds beside the run: the map placed in the output record, the
// row formatter and the filter of the output.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine.h"
#include "RunSettings.h"
#include "TableOptions.h"
#include "files/FileIO.h"
#include "table/RowFormatter.h"
#include "table/TableWriter.h"

namespace qorv {

class TTableRun {
 public:
  explicit TTableRun(const TTableOptions& options) : Options(options) {}

  // Before the output is touched: places the map's fields in the output record of the checked
  // instructions, whose line end a table does not use. False after the message that refuses it.
  bool Prepare(TConvInstructions& instructions, TRunHost& host);
  // Puts the filter between the record loop and the output.
  void Start(TOutputFile& output, const TLoopOptions& loop);
  // After the loop: every row written; false when a write failed.
  bool Finish();
  // The end of the last row written whole, for a run whose write failed.
  std::int64_t WholeBytes() const { return Writer != nullptr ? Writer->WholeBytes() : 0; }
  // One warning per field value that held what cannot be read, in row order; the run's first
  // record is record `firstRecord` (0-based) of the file.
  void ShowFaults(TRunHost& host, std::int64_t firstRecord) const;

 private:
  const TTableOptions& Options;
  const TConvInstructions* Instructions = nullptr;
  std::size_t RecordLength = 0;  // of each output record; 0 after descriptor words
  std::vector<TTableField> Fields;
  std::vector<std::int32_t> Entries;  // the conversion line of each field
  std::unique_ptr<TRowFormatter> Formatter;
  std::unique_ptr<TTableWriter> Writer;
};

}  // namespace qorv
