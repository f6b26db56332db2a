// SPDX-License-Identifier: Apache-2.0
// One record through the plain converters, as far as it goes: the conversion of the
// record-by-record reference loop, and of the records that the block loops cannot batch.
#pragma once

#include <cstdint>
#include <string_view>

#include "Engine.h"
#include "records/RangePlan.h"

namespace qorv {

// Converts the `length` bytes of `record` by the `count` plans (in order of their first byte)
// into `out` and returns the bytes written. Bytes outside the ranges are copied, up to the
// record's end. A record that ends inside a range (a variable-length record shorter than the
// layout): a text or kanji range converts the bytes it has (an odd last byte of a kanji range
// becomes a space); a number range is left out with its message; a range that starts at or after
// the end is left out silently. `out` holds room for the record with every range at its widest.
// With `place`, each range's entry (of `entries`, one per plan) and input bytes are set in it
// before the range converts, for a host that shows messages with that place.
int ConvertPlainRecord(const TRangePlan* plans, int count, const std::uint8_t* record, int length,
                       std::uint8_t* out, TRunHost& host, const TConvEntry* entries = nullptr,
                       TMessagePlace* place = nullptr);

// Hands the messages of the fields of one record to the host with their place: the loop sets the
// record's number and offset, ConvertPlainRecord the range.
class TFieldPlaceHost final : public TRunHost {
 public:
  explicit TFieldPlaceHost(TRunHost& host) : Host(host) { Place.Kind = TPlaceKind::Field; }
  void ShowRunMessage(std::string_view text) override { Host.ShowPlacedMessage(text, Place); }
  void ShowRunWarning(std::string_view text) override { Host.ShowPlacedMessage(text, Place); }
  void SetProgress(int position) override { Host.SetProgress(position); }
  TMessagePlace Place;

 private:
  TRunHost& Host;
};

}  // namespace qorv
