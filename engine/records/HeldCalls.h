// SPDX-License-Identifier: Apache-2.0
// What the records of a variable-length loop show, held back until the write of the block before
// theirs is known to have gone through: progress positions, and the messages of their fields with
// their places. The bytes of a faulty field are kept here, as the input they came from may be gone
// when the message is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "Engine.h"
#include "records/BlockConverter.h"
#include "records/BlockPlan.h"

namespace qorv {

class THeldCalls final : public TRunHost {
 public:
  // The record whose calls come next: its number as the loop counts it, and the input offset of
  // its RDW.
  void At(std::int64_t record, std::int64_t offset) {
    Record = record;
    Offset = offset;
  }
  void HoldProgress(int position) { Calls.push_back({true, position, Record, Offset}); }
  // A message of a batch's conversion of `segment`, for the record given to At.
  void HoldEvent(const TConvInstructions& instructions, const TSegment& segment, const TFieldEvent& event,
                 const std::vector<std::uint8_t>& eventBytes);
  // The messages of ConvertPlainRecord, given this host and Place, for the record given to At.
  void ShowRunMessage(std::string_view text) override;
  void SetProgress(int) override {}
  TMessagePlace Place;

  // Shows, in order, the calls of the records numbered up to `through`, each record's number in
  // its place counted from `base` (the number of the record the loop counts as 0, minus one).
  void Show(TRunHost& host, std::int64_t base,
            std::int64_t through = std::numeric_limits<std::int64_t>::max()) const;
  std::size_t Size() const { return Calls.size(); }
  void Clear() {
    Calls.clear();
    Bytes.clear();
  }

 private:
  struct TCall {
    bool Progress;
    std::int32_t Value;  // the position, or the message's index in HeldMessages
    std::int64_t Record;
    std::int64_t Offset;
    const TConvEntry* Entry = nullptr;
    std::size_t BytesAt = 0;
    std::size_t ByteCount = 0;
  };

  // Holds a message with the record's place and a copy of the field's bytes.
  void Hold(std::int32_t message, const TConvEntry* entry, const std::uint8_t* bytes, std::size_t count);

  std::vector<TCall> Calls;
  std::vector<std::uint8_t> Bytes;
  std::int64_t Record = 0;
  std::int64_t Offset = 0;
};

}  // namespace qorv
