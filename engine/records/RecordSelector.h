// The record selector's rule, shared by every record loop: a record is kept when it carries the
// decoded key at the selector's columns; a 00 byte in the key ends the comparison there.
#pragma once

#include <cstdint>

#include "Engine.h"

namespace qorv {

inline bool CarriesKey(const TRecordSelector& selector, const std::uint8_t* record) {
  const std::uint8_t* field = record + selector.StartColumn - 1;
  for (int i = 0; i < selector.KeyLength; ++i) {
    if (selector.KeyBytes[i] != field[i]) return false;
    if (selector.KeyBytes[i] == 0) return true;
  }
  return true;
}

}  // namespace qorv
