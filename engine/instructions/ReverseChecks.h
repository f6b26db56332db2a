// SPDX-License-Identifier: Apache-2.0
// The checks of a run back to the host, after those of the instructions: which conversion lines
// turn back, and which record formats a PC file of the way back can have.
#pragma once

#include "CodeNames.h"
#include "Engine.h"

namespace qorv {

// The number codes that a "string" field turns back into: every one.
constexpr bool IsReversibleNumber(TSourceCode code) {
  return IsPackedSource(code) || IsZonedSource(code) || IsBinarySource(code);
}

// Whether a checked conversion line has a reverse.
bool HasReverse(const TConvEntry& entry);

// One message for each line without a reverse and for a record format other than fixed. True
// when none failed.
bool CheckReverse(const TConvInstructions& instructions, TRunHost& host);

}  // namespace qorv
