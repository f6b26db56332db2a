// SPDX-License-Identifier: Apache-2.0
// Character ranges: single-byte EBCDIC through the code tables with the case rule, and kanji pairs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/ByteKernels.h"
#include "instructions/CaseOption.h"
#include "CodeNames.h"
#include "fields/CodeTables.h"
#include "fields/IbmHostFields.h"
#include "Engine.h"
#include "fields/KanjiPair.h"
#include "records/RangePlan.h"

namespace qorv {

// Where a range converter left off: the next output byte and the first input byte not consumed.
struct TRangeResult {
  int OutputPos;
  int InputPos;
};

constexpr std::uint8_t LookupSingleByte(const TDirectTable& table, std::uint8_t byte) {
  return table[byte];
}

// The table of an EBCDIC source code with the case rule applied; nullptr for other sources.
const TDirectTable* SingleByteTable(TSourceCode source, char caseOption);

// Converts count / 2 whole pairs; an odd last byte (refused by the checks) is copied unchanged.
// The rule is settled before the loop, so each loop body is plain arithmetic.
inline void ConvertKanjiBytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                              TKanjiRule rule) {
  const std::size_t pairs = count / 2;
  const std::uint8_t mask = rule.InputMask;
  if (rule.ToSjis) {
    JisToSjisBytes(in, 2 * pairs, out, mask);
  } else {
    for (std::size_t p = 0; p < 2 * pairs; ++p) out[p] = (in[p] & mask) ^ 0x80;  // JisToEuc
  }
  if (count % 2 != 0) out[count - 1] = in[count - 1];
}

// Converts a planned range that is not a number (the record loop hands packed, zoned and binary
// ranges to their own converters) and returns the new output position.
inline int ConvertPlannedCharRange(const TRangePlan& plan, const std::uint8_t* record,
                                   std::uint8_t* output, int outputPos) {
  const std::uint8_t* in = record + plan.Start;
  const auto length = static_cast<std::size_t>(plan.Length);
  switch (plan.Kind) {
    case TRangeKind::SingleByte:
      TranslateBytes(in, length, output + outputPos, *plan.Table);
      return outputPos + plan.Length;
    case TRangeKind::Kanji:
      ConvertKanjiBytes(in, length, output + outputPos, plan.Kanji);
      return outputPos + plan.Length;
    // The record loops convert these with their host, which shows the messages.
    case TRangeKind::IbmKanji:
      ConvertIbmKanjiField(in, plan.Length, output + outputPos, *plan.IbmTable, plan.Substitute,
                           nullptr);
      return outputPos + plan.Length;
    case TRangeKind::IbmMixed:
      ConvertIbmMixedField(in, plan.Length, output + outputPos, *plan.Table, nullptr);
      return outputPos + plan.Length;
    default:
      return outputPos;  // an EBCDIC range into any target but "jis" writes nothing
  }
}

// The pair converter by code names, as a range hands it a pair.
TKanjiPair ConvertKanjiPair(const char* fromCode, const char* toCode, std::uint8_t first,
                            std::uint8_t second);

// Converts one non-packed range of `record` into `output` from `outputPos` on. The range must lie
// inside the record (the checks see to that). An EBCDIC range with a target other than "jis"
// writes nothing and still consumes its columns.
TRangeResult ConvertCharRange(const std::uint8_t* record, const TConvEntry& entry, char caseOption,
                              std::uint8_t* output, int outputPos);

}  // namespace qorv
