// SPDX-License-Identifier: Apache-2.0
// The places of the faults inside one range, for a host that names the part of a range at fault:
// found again from the range's bytes by the field's own converter, a unit at a time, only when a
// message is shown (faults are rare, so no record without one pays for them).

#include <string_view>
#include <vector>

#include "Engine.h"
#include "Messages.h"
#include "fields/IbmHostFields.h"
#include "records/RangePlan.h"

namespace qorv {
namespace {

// Counts the messages of one conversion.
class TMessageCount final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view) override { ++Count; }
  void SetProgress(int) override {}
  int Count = 0;
};

}  // namespace

std::vector<std::size_t> FaultOffsets(const TConvEntry& entry, const std::uint8_t* bytes, std::size_t count,
                                      std::string_view text) {
  std::vector<std::size_t> offsets;
  const TRangePlan plan = PlanRange(entry, '0');
  // The pairs of an "ibmk" range, one at a time: a range of several kanji fields has its faults
  // in some of them only.
  if (plan.Kind != TRangeKind::IbmKanji || text != MsgIbmKanjiInvalid || bytes == nullptr) return offsets;
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    TMessageCount messages;
    std::uint8_t pair[2];
    ConvertIbmKanjiField(bytes + i, 2, pair, *plan.IbmTable, plan.Substitute, &messages);
    if (messages.Count > 0) offsets.push_back(i);
  }
  return offsets;
}

}  // namespace qorv
