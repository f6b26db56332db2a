// SPDX-License-Identifier: Apache-2.0
#include "records/VariableOutput.h"

#include <cstring>

#include "instructions/OutputRecord.h"
#include "records/LineEnd.h"
#include "records/PlainRecord.h"
#include "records/RecordFraming.h"

namespace qorv {

// Sizes are worked out once from the instructions, then each call of Put lays one record into the
// caller's buffer: room for a descriptor if there is no line end, the converted bytes, then the
// line end.
TVariableOutput::TVariableOutput(const TConvInstructions& instructions) : Instructions(instructions) {
  LayoutEnd = PlanRanges(instructions, Plans);
  Longest = static_cast<std::size_t>(LongestOutputRecord(instructions));
  LineEndBytesCount = LineEndBytes(LineEndOf(instructions), LineEnd);
  Head = LineEndBytesCount == 0 ? DescriptorBytes : 0;
}

int TVariableOutput::Put(const std::uint8_t* data, std::int32_t length, std::int32_t slot, TLayoutBatch* batch,
                         THeldCalls& held, std::uint8_t* out) const {
  int pos = Head;
  if (slot == TLayoutBatch::Alone) {
    pos += ConvertPlainRecord(Plans.data(), Instructions.EntryCount, data, length, out + Head, held,
                              Instructions.Entries.data(), &held.Place);
  } else {
    const TFieldEvent* event;
    const TSegment* segment;
    while (batch->NextEvent(slot, event, segment)) held.HoldEvent(Instructions, *segment, *event, batch->EventBytes());
    const std::size_t converted = batch->OutputLength(slot);
    std::memcpy(out + pos, batch->Output(slot), converted);
    pos += static_cast<int>(converted);
    const std::int32_t end = batch->End(slot);
    // Bytes past the batch's end go out unconverted: with length 100 and end 80, the last 20 are
    // copied.
    std::memcpy(out + pos, data + end, static_cast<std::size_t>(length - end));
    pos += length - end;
  }
  // Filled in last, since only now is the length known; pos started at Head, so it counts the
  // descriptor too.
  if (Head > 0) PutRecordDescriptor(out, pos);
  // Both bytes are stored whatever the line end's length, so out needs two spare bytes; only
  // LineEndBytesCount of them are counted.
  out[pos] = LineEnd[0];
  out[pos + 1] = LineEnd[1];
  return pos + LineEndBytesCount;
}

}  // namespace qorv
