// SPDX-License-Identifier: Apache-2.0
// The record selector's rule, shared by every record loop: a record is kept when it carries the
// decoded key at the selector's columns; a 00 byte in the key ends the comparison there.
#pragma once

#include <cstdint>

#include "Engine.h"
#include "instructions/RecordRules.h"

namespace qorv {

inline bool CarriesKey(const TRecordSelector& selector, const std::uint8_t* record) {
  const std::uint8_t* field = record + selector.StartColumn - 1;
  for (int i = 0; i < selector.KeyLength; ++i) {
    if (selector.KeyBytes[i] != field[i]) return false;
    if (selector.KeyBytes[i] == 0) return true;
  }
  return true;
}

// Whether a record of `length` bytes is kept: every record without a selector; with one, a record
// that carries the key (a variable-length record that ends before the key's last column does not).
inline bool KeepsRecord(const TRecordSelector& selector, const std::uint8_t* record, std::int64_t length) {
  return !IsSelective(selector) || (length >= selector.EndColumn && CarriesKey(selector, record));
}

}  // namespace qorv
