// SPDX-License-Identifier: Apache-2.0
// The record rules of checked instructions in the form that the layers below the checks work on:
// the letters of the instruction file are read here once, so that no loop compares one.
#pragma once

#include <cstdint>

#include "Engine.h"

namespace qorv {

enum class TRecordFormat : std::uint8_t {
  Fixed,  // records of `length=` bytes one after the other
  Rdw,    // each record after a record descriptor word
  Bdw,    // blocks after a block descriptor word, each filled with records after RDWs
};

enum class TLineEnd : std::uint8_t { None, CrLf, Cr, Lf };

// 'f' fixed-length, 'b' blocks; any other letter (only 'r' passes the checks) records after RDWs.
constexpr TRecordFormat RecordFormatOf(char letter) {
  return letter == 'f' ? TRecordFormat::Fixed : letter == 'b' ? TRecordFormat::Bdw : TRecordFormat::Rdw;
}
constexpr TRecordFormat RecordFormatOf(const TConvInstructions& instructions) {
  return RecordFormatOf(instructions.RecordFormat);
}
constexpr bool IsVariableLength(const TConvInstructions& instructions) {
  return RecordFormatOf(instructions) != TRecordFormat::Fixed;
}

// 'd' CR LF, 'm' CR, 'u' LF, anything else none.
constexpr TLineEnd LineEndOf(const TConvInstructions& instructions) {
  switch (instructions.LineEnd) {
    case 'd': return TLineEnd::CrLf;
    case 'm': return TLineEnd::Cr;
    case 'u': return TLineEnd::Lf;
    default: return TLineEnd::None;
  }
}

// Whether the selector keeps only the records that carry its key.
constexpr bool IsSelective(const TRecordSelector& selector) { return selector.Enabled == '1'; }
constexpr bool IsSelective(const TConvInstructions& instructions) { return IsSelective(instructions.Selector); }

}  // namespace qorv
