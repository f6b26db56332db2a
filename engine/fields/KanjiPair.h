// SPDX-License-Identifier: Apache-2.0
// JIS X 0208 kanji pairs: 7-bit JIS or EUC form in, Shift_JIS or EUC out. Pure arithmetic, no
// table and no validity test: every byte pair goes through the same steps.
#pragma once

#include <cstdint>

namespace qorv {

struct TKanjiPair {
  std::uint8_t First;
  std::uint8_t Second;
};

// Lead offset 0x70 for rows below 0x5F, else 0xB0; trail offset 0x7E for an even row, else 0x1F
// for cells below 0x60 and 0x20 from 0x60 on. Written without branches: the rows and cells of
// real text are unpredictable, and a mispredicted branch costs more than the whole pair.
constexpr TKanjiPair JisToSjis(std::uint8_t j1, std::uint8_t j2) {
  const unsigned leadOffset = 0x70 + (unsigned{j1 >= 0x5F} << 6);
  const unsigned first = ((j1 + 1u) >> 1) + leadOffset;
  const unsigned odd = j1 & 1u;
  const unsigned trailOffset = 0x7E - odd * (0x5F - unsigned{j2 >= 0x60});
  const unsigned second = j2 + trailOffset;
  return {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
}

constexpr TKanjiPair JisToEuc(std::uint8_t j1, std::uint8_t j2) {
  return {static_cast<std::uint8_t>(j1 ^ 0x80), static_cast<std::uint8_t>(j2 ^ 0x80)};
}

// The pair rule of a kanji range, settled once per range instead of per pair: "euck" input has bit
// 7 cleared first; "sjis" output takes the Shift_JIS pair, every other target the EUC inversion.
struct TKanjiRule {
  std::uint8_t InputMask;  // 0x7F for "euck", 0xFF for "jisk"
  bool ToSjis;
};

constexpr TKanjiPair ConvertKanjiPair(TKanjiRule rule, std::uint8_t b1, std::uint8_t b2) {
  b1 &= rule.InputMask;
  b2 &= rule.InputMask;
  return rule.ToSjis ? JisToSjis(b1, b2) : JisToEuc(b1, b2);
}

static_assert(JisToSjis(0x30, 0x21).First == 0x88 && JisToSjis(0x30, 0x21).Second == 0x9F);
static_assert(JisToSjis(0x5F, 0x21).First == 0xE0 && JisToSjis(0x5F, 0x21).Second == 0x40);

}  // namespace qorv
