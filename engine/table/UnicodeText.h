// SPDX-License-Identifier: Apache-2.0
// The output codes of a run read as Unicode ("jis", "sjis" and "euc", each as code page 932 reads
// it), and Unicode written as UTF-8 or as code page 932. What cannot be read is one U+FFFD per
// pair or byte.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "table/Cp932Grid.h"

namespace qorv {

inline constexpr char32_t Replacement = 0xFFFD;

// One character read: its code point, the bytes it took, and whether they could not be read.
struct TDecoded {
  char32_t Code;
  int Used;
  bool Bad;
};

// The row of each lead byte of code page 932 in Cp932Grid; -1 for a byte that leads no pair.
inline constexpr std::array<std::int8_t, 256> Cp932LeadRows = [] {
  std::array<std::int8_t, 256> rows{};
  rows.fill(-1);
  int row = 0;
  for (int lead = 0x81; lead <= 0x9F; ++lead) rows[lead] = static_cast<std::int8_t>(row++);
  for (int lead = 0xE0; lead <= 0xFC; ++lead) rows[lead] = static_cast<std::int8_t>(row++);
  return rows;
}();
static_assert(Cp932LeadRows[0xFC] == Cp932LeadCount - 1);

constexpr bool IsHalfWidthKatakana(std::uint8_t byte) { return byte >= 0xA1 && byte <= 0xDF; }
constexpr char32_t HalfWidthKatakana(std::uint8_t byte) { return 0xFF61 + (byte - 0xA1); }

// The Unicode of a pair of code page 932; 0 for a pair it does not assign.
constexpr char32_t Cp932Pair(std::uint8_t lead, std::uint8_t trail) {
  const int row = Cp932LeadRows[lead];
  if (row < 0 || trail < 0x40) return 0;
  return Cp932Grid[static_cast<std::size_t>(row) * 192 + (trail - 0x40)];
}

// JIS X 0201: ASCII (0x5C and 0x7E as themselves) and the half-width katakana.
constexpr TDecoded DecodeJis(const std::uint8_t* text, std::size_t) {
  const std::uint8_t byte = text[0];
  if (byte < 0x80) return {byte, 1, false};
  if (IsHalfWidthKatakana(byte)) return {HalfWidthKatakana(byte), 1, false};
  return {Replacement, 1, true};
}

// Code page 932: a lead byte with a trail byte is one pair, read or not; a lead byte without one,
// and 80, A0, FD to FF, start no character.
constexpr TDecoded DecodeSjis(const std::uint8_t* text, std::size_t left) {
  const std::uint8_t byte = text[0];
  if (byte < 0x80) return {byte, 1, false};
  if (IsHalfWidthKatakana(byte)) return {HalfWidthKatakana(byte), 1, false};
  if (Cp932LeadRows[byte] >= 0 && left >= 2 && text[1] >= 0x40 && text[1] <= 0xFC && text[1] != 0x7F) {
    const char32_t code = Cp932Pair(byte, text[1]);
    return code != 0 ? TDecoded{code, 2, false} : TDecoded{Replacement, 2, true};
  }
  return {Replacement, 1, true};
}

// The Shift_JIS form of a JIS X 0208 pair (each byte 21 to 7E), as two bytes in one number.
constexpr unsigned ShiftJisOfJis(unsigned first, unsigned second) {
  const unsigned lead = ((first + 1) >> 1) + (first <= 0x5E ? 0x70 : 0xB0);
  const unsigned trail = second + ((first & 1) != 0 ? (second >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return lead << 8 | trail;
}

// EUC-JP: a pair read as the JIS X 0208 pair it is, through its Shift_JIS form; 8E and a
// katakana byte; a JIS X 0212 character (8F and a pair) is one character code page 932 lacks.
constexpr TDecoded DecodeEuc(const std::uint8_t* text, std::size_t left) {
  const std::uint8_t byte = text[0];
  if (byte < 0x80) return {byte, 1, false};
  const auto high = [](std::uint8_t b) { return b >= 0xA1 && b <= 0xFE; };
  if (byte == 0x8E && left >= 2 && IsHalfWidthKatakana(text[1])) return {HalfWidthKatakana(text[1]), 2, false};
  if (byte == 0x8F && left >= 3 && high(text[1]) && high(text[2])) return {Replacement, 3, true};
  if (high(byte) && left >= 2 && high(text[1])) {
    const unsigned sjis = ShiftJisOfJis(byte - 0x80u, text[1] - 0x80u);
    const char32_t code = Cp932Pair(static_cast<std::uint8_t>(sjis >> 8), static_cast<std::uint8_t>(sjis));
    return code != 0 ? TDecoded{code, 2, false} : TDecoded{Replacement, 2, true};
  }
  return {Replacement, 1, true};
}

// Writes `code` (below U+10000 or a valid code point) as UTF-8; returns the bytes written.
inline int PutUtf8(char32_t code, std::uint8_t* out) {
  if (code < 0x80) {
    out[0] = static_cast<std::uint8_t>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<std::uint8_t>(0xC0 | code >> 6);
    out[1] = static_cast<std::uint8_t>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<std::uint8_t>(0xE0 | code >> 12);
    out[1] = static_cast<std::uint8_t>(0x80 | (code >> 6 & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<std::uint8_t>(0xF0 | code >> 18);
  out[1] = static_cast<std::uint8_t>(0x80 | (code >> 12 & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | (code >> 6 & 0x3F));
  out[3] = static_cast<std::uint8_t>(0x80 | (code & 0x3F));
  return 4;
}

// Writes `code` as code page 932 writes it; a character it cannot hold as "?". Returns the bytes.
inline int PutCp932(char32_t code, std::uint8_t* out) {
  if (code < 0x80) {
    out[0] = static_cast<std::uint8_t>(code);
    return 1;
  }
  if (code >= 0xFF61 && code <= 0xFF9F) {
    out[0] = static_cast<std::uint8_t>(code - 0xFF61 + 0xA1);
    return 1;
  }
  const auto found = std::lower_bound(Cp932Codes.begin(), Cp932Codes.end(), code,
                                      [](const TCp932Code& entry, char32_t c) { return entry.Unicode < c; });
  if (found == Cp932Codes.end() || found->Unicode != code) {
    out[0] = '?';
    return 1;
  }
  out[0] = static_cast<std::uint8_t>(found->Code >> 8);
  out[1] = static_cast<std::uint8_t>(found->Code);
  return 2;
}

// Reads one UTF-8 character of `text` (a field name); a byte that starts none is U+FFFD.
inline TDecoded DecodeUtf8(const std::uint8_t* text, std::size_t left) {
  const std::uint8_t byte = text[0];
  if (byte < 0x80) return {byte, 1, false};
  const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
  if (length == 0 || left < static_cast<std::size_t>(length)) return {Replacement, 1, true};
  char32_t code = byte & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return {Replacement, 1, true};
    code = code << 6 | (text[i] & 0x3F);
  }
  return {code, length, false};
}

}  // namespace qorv
