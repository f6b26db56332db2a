// SPDX-License-Identifier: Apache-2.0
// A single-byte text field of a PC record back into its host code, by the byte loop of the active
// kernel level.
#pragma once

#include <cstdint>

#include "fields/ReverseTables.h"

namespace qorv {

// Text: each byte through `bytes`, the host bytes of `table`, by the byte loop of the active
// kernel level. Returns the number of bytes that no host byte gives (each written as the EBCDIC
// space).
int ReverseTextField(const std::uint8_t* in, int length, std::uint8_t* out, const TReverseByteTable& table,
                     const TDirectTable& bytes);

}  // namespace qorv
