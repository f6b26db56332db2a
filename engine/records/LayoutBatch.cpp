// SPDX-License-Identifier: Apache-2.0
#include "records/LayoutBatch.h"

#include <algorithm>
#include <cstring>

#include "records/BlockPlan.h"

namespace qorv {

TLayoutBatch::TLayoutBatch(const TConvInstructions& instructions, TKernelLevel level)
    : Instructions(instructions), Level(level) {
  for (int i = 0; i < instructions.EntryCount; ++i) FullEnd = std::max(FullEnd, instructions.Entries[i].EndColumn);
  const auto columns = static_cast<std::size_t>(FullEnd) + 1;
  // A record of L bytes is cut inside a range when Start <= L < End; otherwise it holds whole
  // every range that ends at or before L, and takes the layout up to the last such end.
  std::vector<std::int32_t> cuts(columns + 1, 0);
  std::vector<std::int32_t> endsAt(columns, 0);
  for (int i = 0; i < instructions.EntryCount; ++i) {
    const TConvEntry& entry = instructions.Entries[static_cast<std::size_t>(i)];
    ++cuts[static_cast<std::size_t>(entry.StartColumn)];
    --cuts[static_cast<std::size_t>(entry.EndColumn)];
    endsAt[static_cast<std::size_t>(entry.EndColumn)] = entry.EndColumn;
  }
  EndOfLength.assign(columns, 0);
  std::int32_t inside = 0;
  std::int32_t lastEnd = 0;
  for (std::size_t length = 0; length < columns; ++length) {
    inside += cuts[length];
    lastEnd = std::max(lastEnd, endsAt[length]);
    EndOfLength[length] = inside > 0 ? 0 : lastEnd;
  }
  LayoutOfEnd.assign(columns, NotBuilt);
  LayoutOfEnd[0] = NoLayout;
  Layouts.reserve(MaxLayouts);
  Build(FullEnd);
  // Every layout's records and outputs fit where the full layout's would: a shorter layout's
  // input and output are no longer. Not zeroed: a batch touches only the pages its records fill
  // (a host layout's 8 MiB zeroed took 4,200 faults, two thirds of a run of 64 MiB of records).
  BatchIn.reset(new std::uint8_t[TBlockConverter::MaxBatchRecords * static_cast<std::size_t>(FullEnd) + BatchPad]);
  BatchOut.reset(new std::uint8_t[TBlockConverter::MaxBatchRecords * Layouts[0].OutputLength]);
}

std::int32_t TLayoutBatch::Build(std::int32_t end) {
  std::int8_t& index = LayoutOfEnd[static_cast<std::size_t>(end)];
  if (Layouts.size() == MaxLayouts) return index = NoLayout;
  const bool shorter = !Layouts.empty();
  if (shorter && ShortBytes + end > ShortLayoutBytes) return index = NoLayout;
  // The ranges up to this end, with no line end.
  TConvInstructions layout = Instructions;
  layout.Entries.clear();
  for (int i = 0; i < Instructions.EntryCount; ++i)
    if (Instructions.Entries[static_cast<std::size_t>(i)].EndColumn <= end)
      layout.Entries.push_back(Instructions.Entries[static_cast<std::size_t>(i)]);
  layout.EntryCount = static_cast<std::int32_t>(layout.Entries.size());
  layout.RecordLength = end;
  layout.LineEnd = '0';
  TLayout added;
  added.End = end;
  added.Converter = std::make_unique<TBlockConverter>(layout, Level);
  added.OutputLength = static_cast<std::size_t>(added.Converter->Plan().OutputLength);
  if (!Layouts.empty() && added.OutputLength > Layouts[0].OutputLength) return index = NoLayout;
  added.Records.reserve(TBlockConverter::MaxBatchRecords);
  Layouts.push_back(std::move(added));
  if (shorter) ShortBytes += end;
  return index = static_cast<std::int8_t>(Layouts.size() - 1);
}

void TLayoutBatch::Convert() {
  Events.clear();
  KeptBytes.clear();
  std::uint8_t* in = BatchIn.get();
  std::size_t outAt = 0;
  for (TLayout& layout : Layouts) {
    layout.OutAt = outAt;
    layout.Cursor = Events.size();
    if (!layout.Records.empty()) {
      // Each layout's records side by side at its own stride, after the layout before.
      const auto end = static_cast<std::size_t>(layout.End);
      std::uint8_t* to = in;
      for (const std::uint8_t* record : layout.Records) {
        std::memcpy(to, record, end);
        to += end;
      }
      // The read-ahead past the last record meets zeros, never unset bytes (the next layout's
      // records are copied over them).
      std::memset(to, 0, BatchPad);
      layout.Converter->Convert(in, layout.Records.size(), BatchOut.get() + outAt, 0, nullptr, 0, Events, &KeptBytes);
      in = to;
      outAt += layout.Records.size() * layout.OutputLength;
      layout.Records.clear();
    }
    layout.EventsTo = Events.size();
  }
  Count = 0;
}

}  // namespace qorv
