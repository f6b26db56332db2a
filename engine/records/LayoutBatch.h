// SPDX-License-Identifier: Apache-2.0
// A batch of variable-length records for the block converters. A record converts as a fixed-length
// record of a layout "up to an end": the ranges that end at or before some range's end column, the
// record's bytes beyond it copied. A record that holds every range takes the whole layout; a
// shorter one that ends at a range's end or between ranges takes the layout up to the last range it
// holds whole, so that records cut where a field ends convert a batch at a time too. A record that
// ends inside a range, or before the first, goes through the reference conversion. The converters of
// the shorter layouts are built on first use, a few at most, and kept for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Engine.h"
#include "KernelLevel.h"
#include "records/BlockConverter.h"

namespace qorv {

class TLayoutBatch {
 public:
  // The most layouts with a converter; a record of any other layout goes alone.
  static constexpr std::size_t MaxLayouts = 16;
  // The record bytes that the shorter layouts convert, all together, at most: a converter's plan
  // and program grow with its layout, and layouts of host size would take tens of MiB.
  static constexpr std::int32_t ShortLayoutBytes = 8 << 10;
  // What Add returns for a record that goes through the reference conversion.
  static constexpr std::int32_t Alone = -2;

  // For instructions whose ranges are in column order and do not overlap, and at least one.
  TLayoutBatch(const TConvInstructions& instructions, TKernelLevel level);

  // Takes a record of `length` bytes at `data` (it must stay there until Convert): its slot in the
  // batch, or Alone.
  std::int32_t Add(const std::uint8_t* data, std::int32_t length) {
    const std::int32_t end = EndOfLength[static_cast<std::size_t>(length < FullEnd ? length : FullEnd)];
    std::int32_t index = LayoutOfEnd[static_cast<std::size_t>(end)];
    if (index == NotBuilt) index = Build(end);
    if (index < 0) return Alone;
    std::vector<const std::uint8_t*>& records = Layouts[static_cast<std::size_t>(index)].Records;
    const auto slot =
        static_cast<std::int32_t>(static_cast<std::size_t>(index) * TBlockConverter::MaxBatchRecords + records.size());
    records.push_back(data);
    ++Count;
    return slot;
  }
  bool Full() const { return Count == TBlockConverter::MaxBatchRecords; }

  // Converts the records added since the last Convert; their outputs and messages stay until the
  // next Convert.
  void Convert();

  // After Convert, for a record's slot: its converted layout, that output's length, and the
  // record's bytes it covered (those after them are copied).
  const std::uint8_t* Output(std::int32_t slot) const {
    const TLayout& layout = Layouts[LayoutOf(slot)];
    return BatchOut.get() + layout.OutAt + RecordOf(slot) * layout.OutputLength;
  }
  std::size_t OutputLength(std::int32_t slot) const { return Layouts[LayoutOf(slot)].OutputLength; }
  std::int32_t End(std::int32_t slot) const { return Layouts[LayoutOf(slot)].End; }

  // The next message of the record in `slot`, records of one layout asked in slot order: false
  // when it has no more. The segment is that of the layout's plan.
  bool NextEvent(std::int32_t slot, const TFieldEvent*& event, const TSegment*& segment) {
    TLayout& layout = Layouts[LayoutOf(slot)];
    if (layout.Cursor == layout.EventsTo || Events[layout.Cursor].Record != RecordOf(slot)) return false;
    event = &Events[layout.Cursor++];
    segment = &layout.Converter->Plan().Segments[event->Segment];
    return true;
  }
  const std::vector<std::uint8_t>& EventBytes() const { return KeptBytes; }

 private:
  struct TLayout {
    std::int32_t End = 0;  // the record bytes it converts
    std::unique_ptr<TBlockConverter> Converter;
    std::size_t OutputLength = 0;
    std::vector<const std::uint8_t*> Records;  // added since the last Convert
    std::size_t OutAt = 0;                     // of its first record's output in BatchOut
    std::size_t EventsTo = 0;                  // its messages: Events[Cursor .. EventsTo)
    std::size_t Cursor = 0;
  };
  static std::size_t LayoutOf(std::int32_t slot) {
    return static_cast<std::size_t>(slot) / TBlockConverter::MaxBatchRecords;
  }
  static std::size_t RecordOf(std::int32_t slot) {
    return static_cast<std::size_t>(slot) % TBlockConverter::MaxBatchRecords;
  }
  static constexpr std::int8_t NotBuilt = -1;
  static constexpr std::int8_t NoLayout = -2;  // no range held whole, or no room for another converter
  // Builds the converter of the layout up to `end` (a range's end) if there is room: its index
  // in Layouts, or NoLayout.
  std::int32_t Build(std::int32_t end);

  const TConvInstructions& Instructions;
  TKernelLevel Level;
  std::int32_t FullEnd = 0;
  std::int32_t ShortBytes = 0;  // the ends of the shorter layouts built, added up
  // For each record length up to FullEnd: the end of the layout it takes, 0 for none.
  std::vector<std::int32_t> EndOfLength;
  // For each end column up to FullEnd: its index in Layouts, NotBuilt before it is built; NoLayout
  // at 0.
  std::vector<std::int8_t> LayoutOfEnd;
  std::vector<TLayout> Layouts;  // the first is the full layout
  std::size_t Count = 0;
  std::unique_ptr<std::uint8_t[]> BatchIn;
  std::unique_ptr<std::uint8_t[]> BatchOut;
  std::vector<TFieldEvent> Events;
  std::vector<std::uint8_t> KeptBytes;  // the input bytes of the fields of Events
};

}  // namespace qorv
