// SPDX-License-Identifier: Apache-2.0
// The layout of a run back to the host: where each field of the host record lies in the PC record
// that the run into the PC writes, and what turns it back. Resolved once per run, from instructions
// that passed the checks of both directions.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine.h"
#include "fields/ReverseFields.h"
#include "fields/ReverseNumbers.h"

namespace qorv {

enum class TReverseKind : std::uint8_t {
  Copy,    // columns outside the ranges, copied as they are
  Text,    // "jis" into "ebc", "ebck", "ebca"
  Kanji,   // "sjis" or "euc" into "jisk", "euck", "ibmk"
  Mixed,   // "sjis" into "ibm930", "ibm939"
  Number,  // "string" into a number code
};

struct TReverseField {
  TReverseKind Kind = TReverseKind::Copy;
  std::int32_t HostStart = 0;  // 0-based
  std::int32_t HostLength = 0;
  std::int32_t PcStart = 0;    // 0-based
  std::int32_t PcWidth = 0;
  const TReverseByteTable* Table = nullptr;  // Text, Mixed
  const TDirectTable* Bytes = nullptr;       // Text: the host bytes of Table
  TPcKanji Pc = TPcKanji::Sjis;              // Kanji
  THostKanji HostKanji = THostKanji::Jisk;   // Kanji
  THostNumber Number = THostNumber::Packed;  // Number
  std::int32_t Decimals = 0;  // Number: the decimals the run into the PC writes, 0 where it ignores them
  // For the places of messages: the conversion line with the PC columns of the field (of copied
  // columns: those columns, without codes).
  TConvEntry PcEntry;
};

struct TReverseLayout {
  std::int32_t HostLength = 0;
  std::int32_t PcWidth = 0;
  std::vector<TReverseField> Fields;  // in column order, copied columns included, covering both records
};

// For instructions that passed the checks of both directions (instructions/ReverseChecks.h).
TReverseLayout PlanReverse(const TConvInstructions& instructions);

}  // namespace qorv
