// SPDX-License-Identifier: Apache-2.0
// A run that writes a table: the steps it adds to the run.

#include "table/TableRun.h"

#include <thread>

#include "Messages.h"
#include "instructions/OutputRecord.h"
#include "instructions/RecordRules.h"
#include "records/BlockPlan.h"
#include "table/TableMap.h"

namespace qorv {

bool TTableRun::Prepare(TConvInstructions& instructions, TRunHost& host) {
  // Rows end as the table's format says; records after descriptor words keep their descriptor
  // in the converted output, which marks where each ends.
  instructions.LineEnd = '0';
  Instructions = &instructions;
  auto plan = std::make_unique<TBlockPlan>();
  PlanBlocks(instructions, *plan);
  const auto outputLength = static_cast<std::size_t>(plan->OutputLength);
  RecordLength = IsVariableLength(instructions) ? 0 : outputLength;
  // Each record reaches the rows after its record descriptor word, whose two bytes hold 65535.
  if (RecordLength == 0 && LongestOutputRecord(instructions) > 0xFFFF)
    return host.ShowRunMessage(MsgTableRecordTooLong), false;
  const std::string refused = PlaceTableFields(instructions, outputLength, Options.Columns, Fields, Entries);
  if (!refused.empty()) return host.ShowRunMessage(refused), false;
  std::vector<std::string> names;
  for (const TTableColumn& column : Options.Columns) names.push_back(column.Name);
  Formatter = std::make_unique<TRowFormatter>(Options, Fields, names);
  return true;
}

void TTableRun::Start(TOutputFile& output, const TLoopOptions& loop) {
  const bool background = loop.Threads == TThreads::Always ||
                          (loop.Threads == TThreads::Auto && std::thread::hardware_concurrency() >= 2);
  Writer = std::make_unique<TTableWriter>(*Formatter, output, RecordLength, background);
  output.FilterThrough(Writer.get());
}

bool TTableRun::Finish() { return Writer == nullptr || Writer->Finish(); }

void TTableRun::ShowFaults(TRunHost& host, std::int64_t firstRecord) const {
  if (Writer == nullptr) return;
  // Without a selector, row n is record n of a fixed-length file.
  const bool recordsKnown = !IsVariableLength(*Instructions) && !IsSelective(*Instructions);
  for (const TTableFault& fault : Writer->Faults()) {
    TMessagePlace place;
    place.Kind = TPlaceKind::Field;
    if (recordsKnown) {
      place.Record = firstRecord + fault.Row + 1;
      place.Offset = (firstRecord + fault.Row) * Instructions->RecordLength;
    }
    place.Entry = &Instructions->Entries[static_cast<std::size_t>(Entries[fault.Column])];
    std::string text(MsgTableUndecodable);
    text += MsgTableFieldBefore;
    text += Options.Columns[fault.Column].Name;
    text += MsgTableFieldAfter;
    host.ShowPlacedMessage(text, place);
  }
}

}  // namespace qorv
