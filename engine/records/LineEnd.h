// SPDX-License-Identifier: Apache-2.0
// The bytes that end each output record, as the "code=" line names them.
#pragma once

#include <cstdint>

#include "instructions/RecordRules.h"

namespace qorv {

// The bytes of the line end into `bytes`; returns how many.
inline int LineEndBytes(TLineEnd lineEnd, std::uint8_t (&bytes)[2]) {
  switch (lineEnd) {
    case TLineEnd::CrLf: bytes[0] = 0x0D; bytes[1] = 0x0A; return 2;
    case TLineEnd::Cr: bytes[0] = 0x0D; return 1;
    case TLineEnd::Lf: bytes[0] = 0x0A; return 1;
    default: return 0;
  }
}

}  // namespace qorv
