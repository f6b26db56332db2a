#include "records/LayoutBatch.h"

#include <algorithm>
#include <cstring>

#include "records/BlockPlan.h"

namespace qorv {
namespace {

constexpr std::int8_t NotBuilt = -1;
constexpr std::int8_t NoRoom = -2;  // more layouts than MaxLayouts: its records go alone

}  // namespace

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
  Layouts.reserve(MaxLayouts);
  LayoutFor(FullEnd);
  // Every layout's records and outputs fit where the full layout's would: a shorter layout's
  // input and output are no longer. Zeroed once, so the read-ahead past the last record never
  // meets unset bytes.
  BatchIn.reset(new std::uint8_t[TBlockConverter::MaxBatchRecords * static_cast<std::size_t>(FullEnd) + BatchPad]());
  BatchOut.reset(new std::uint8_t[TBlockConverter::MaxBatchRecords * Layouts[0].OutputLength]);
}

std::int32_t TLayoutBatch::LayoutFor(std::int32_t length) {
  const std::int32_t end = EndOfLength[static_cast<std::size_t>(length)];
  if (end == 0) return -1;
  std::int8_t& index = LayoutOfEnd[static_cast<std::size_t>(end)];
  if (index != NotBuilt) return index;
  if (Layouts.size() == MaxLayouts) return index = NoRoom, -1;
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
  if (!Layouts.empty() && added.OutputLength > Layouts[0].OutputLength) return index = NoRoom, -1;
  added.Records.reserve(TBlockConverter::MaxBatchRecords);
  Layouts.push_back(std::move(added));
  return index = static_cast<std::int8_t>(Layouts.size() - 1);
}

std::int32_t TLayoutBatch::Add(const std::uint8_t* data, std::int32_t length) {
  const std::int32_t index = LayoutFor(std::min(length, FullEnd));
  if (index < 0) return Alone;
  std::vector<const std::uint8_t*>& records = Layouts[static_cast<std::size_t>(index)].Records;
  const auto slot = static_cast<std::int32_t>(static_cast<std::size_t>(index) * TBlockConverter::MaxBatchRecords +
                                              records.size());
  records.push_back(data);
  ++Count;
  return slot;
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
      layout.Converter->Convert(in, layout.Records.size(), BatchOut.get() + outAt, 0, nullptr, 0, Events, &KeptBytes);
      in = to;
      outAt += layout.Records.size() * layout.OutputLength;
      layout.Records.clear();
    }
    layout.EventsTo = Events.size();
  }
  Count = 0;
}

const std::uint8_t* TLayoutBatch::Output(std::int32_t slot) const {
  const TLayout& layout = Layouts[LayoutOf(slot)];
  return BatchOut.get() + layout.OutAt +
         static_cast<std::size_t>(slot) % TBlockConverter::MaxBatchRecords * layout.OutputLength;
}

bool TLayoutBatch::NextEvent(std::int32_t slot, const TFieldEvent*& event, const TSegment*& segment) {
  TLayout& layout = Layouts[LayoutOf(slot)];
  const auto record = static_cast<std::uint32_t>(static_cast<std::size_t>(slot) % TBlockConverter::MaxBatchRecords);
  if (layout.Cursor == layout.EventsTo || Events[layout.Cursor].Record != record) return false;
  event = &Events[layout.Cursor++];
  segment = &layout.Converter->Plan().Segments[event->Segment];
  return true;
}

}  // namespace qorv
