// SPDX-License-Identifier: Apache-2.0
// Calls held by the variable-length loops, and their showing.

#include "records/HeldCalls.h"

#include <iterator>

#include "Messages.h"

namespace qorv {
namespace {

// The messages a record can show: those of the fields, at the indexes of the block converter's
// events, then the cut number range.
const std::string_view HeldMessages[] = {FieldMessages[0], FieldMessages[1], FieldMessages[2],
                                         FieldMessages[3], FieldMessages[4], MsgRecordEndsInNumber};
// Only the count is checked here. The order must match as well, because HoldEvent stores
// event.Message unchanged as an index into this table.
static_assert(std::size(HeldMessages) == std::size(FieldMessages) + 1,
              "every field message of the block converter has its index here");

}  // namespace

void THeldCalls::Hold(std::int32_t message, const TConvEntry* entry, const std::uint8_t* bytes,
                      std::size_t count) {
  TCall call{false, message, Record, Offset};
  call.Entry = entry;
  // An index rather than a pointer, since a later insert may move the storage of Bytes.
  call.BytesAt = Bytes.size();
  if (bytes != nullptr) {
    call.ByteCount = count;
    Bytes.insert(Bytes.end(), bytes, bytes + count);
  }
  Calls.push_back(call);
}

void THeldCalls::HoldEvent(const TConvInstructions& instructions, const TSegment& segment,
                           const TFieldEvent& event, const std::vector<std::uint8_t>& eventBytes) {
  const std::int32_t entry = EntryOfSegment(instructions, segment);
  const auto length = static_cast<std::size_t>(segment.InLength);
  // An event whose bytes do not lie wholly in eventBytes is held without them: at BytesAt 10 a
  // field of 4 bytes needs at least 14 there.
  const bool kept = event.BytesAt + length <= eventBytes.size();
  Hold(static_cast<std::int32_t>(event.Message),
       entry >= 0 ? &instructions.Entries[static_cast<std::size_t>(entry)] : nullptr,
       kept ? eventBytes.data() + event.BytesAt : nullptr, length);
}

void THeldCalls::ShowRunMessage(std::string_view text) {
  std::int32_t message = 0;
  // The search stops at the last index, 5 of the six entries, so a text equal to none of them is
  // held as MsgRecordEndsInNumber.
  while (message + 1 < static_cast<std::int32_t>(std::size(HeldMessages)) && HeldMessages[message] != text)
    ++message;
  Hold(message, Place.Entry, Place.Bytes, Place.ByteCount);
}

// Removes nothing, so a second call shows the same calls again until Clear. The bytes handed to
// the host point into Bytes and hold only until the next Hold or Clear.
void THeldCalls::Show(TRunHost& host, std::int64_t base, std::int64_t through) const {
  for (const TCall& call : Calls) {
    // Stopping at the first later record relies on At being given record numbers that never go
    // down.
    if (call.Record > through) break;
    if (call.Progress) {
      host.SetProgress(call.Value);
      continue;
    }
    TMessagePlace place;
    place.Kind = TPlaceKind::Field;
    place.Record = base + call.Record;
    place.Offset = call.Offset;
    place.Entry = call.Entry;
    place.Bytes = call.ByteCount > 0 ? Bytes.data() + call.BytesAt : nullptr;
    place.ByteCount = call.ByteCount;
    host.ShowPlacedMessage(HeldMessages[call.Value], place);
  }
}

}  // namespace qorv
