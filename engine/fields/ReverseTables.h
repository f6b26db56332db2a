// SPDX-License-Identifier: Apache-2.0
// The code tables back to the host: a PC byte into the EBCDIC byte that gives it, a PC kanji pair
// into the host pair that gives it. Built at compile time by inverting the grids of the run into
// the PC (beside them, in fields/CodeTables.cpp and fields/IbmHostTables.cpp), so the two
// directions cannot disagree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "fields/CodeTables.h"  // None, TCodeGrid, GridCell
#include "CodeNames.h"

namespace qorv {

// One host byte per PC byte, with NoHostCode set where no host byte gives the PC byte: the low
// byte is then the EBCDIC space, so a loop stores the low byte and ors the flags, with no branch.
using TReverseByteTable = std::array<std::uint16_t, 256>;
inline constexpr std::uint16_t NoHostCode = 0x100;
inline constexpr std::uint8_t EbcdicSpace = 0x40;

// The table of "ebc", "ebck", "ebca" (the EBCDIC codes), or of the single bytes of "ibm930" and
// "ibm939"; nullptr for any other code.
const TReverseByteTable* ReverseByteTable(TSourceCode code);

extern const TReverseByteTable ReverseEbcTable;
extern const TReverseByteTable ReverseEbckTable;
extern const TReverseByteTable ReverseEbcaTable;

// The host bytes alone of the three EBCDIC tables, for the byte loops of the kernel levels; a byte
// without a host code is then told by its EBCDIC space, which no PC byte but the space gives.
extern const TDirectTable ReverseEbcBytes;
extern const TDirectTable ReverseEbckBytes;
extern const TDirectTable ReverseEbcaBytes;
const TDirectTable* ReverseByteCodes(TSourceCode code);
extern const TReverseByteTable ReverseIbm930Table;
extern const TReverseByteTable ReverseIbm939Table;

// The host pair of each Shift_JIS or EUC-JP pair, indexed by first * 256 + second; 0 where no host
// pair has the character.
using TReversePairTable = std::array<std::uint16_t, 65536>;

extern const TReversePairTable IbmHostPairOfSjis;
extern const TReversePairTable IbmHostPairOfEuc;

// A PC byte that several host bytes give, and the one that the table's code page assigns to the
// character: the space 40 (not 6A, B1 or B2, which are other characters there), the bracket and
// circumflex of the extended katakana page (70, B0; 4A and 5F are its pound and not signs), the
// overline of JIS X 0201 (A1 in CCSID 290 and 930, A0 in 939) and its yen sign (5B in 930, B2 in
// 939). "ebca" gives each PC byte from one host byte.
struct TOwnByte {
  std::uint8_t Pc;
  std::uint8_t Host;
};

// clang-format off
//                                              PC    host
inline constexpr TOwnByte EbcOwnBytes[] =    {{0x20, 0x40}};
inline constexpr TOwnByte EbckOwnBytes[] =   {{0x20, 0x40}, {0x5B, 0x70}, {0x5E, 0xB0}, {0x7E, 0xA1}};
inline constexpr TOwnByte EbcaOwnBytes[] =   {{0x20, 0x40}};  // one giver: checked as such below
inline constexpr TOwnByte Ibm930OwnBytes[] = {{0x5C, 0x5B}, {0x7E, 0xA1}};
inline constexpr TOwnByte Ibm939OwnBytes[] = {{0x5C, 0xB2}, {0x7E, 0xA0}};
// clang-format on

// The inverse of 256 cells (`cell(host)` gives None or the PC byte). A PC byte given by more than
// one host byte takes its own byte from `own`; one without, or an own byte that gives another PC
// byte, stops the build. An own byte of a PC byte with one giver only confirms that giver.
template <typename TCell, std::size_t N>
consteval TReverseByteTable InvertByteCells(TCell cell, const TOwnByte (&own)[N]) {
  TReverseByteTable table{};
  int givers[256] = {};
  for (auto& entry : table) entry = NoHostCode | EbcdicSpace;
  for (int host = 0; host < 256; ++host) {
    const int pc = cell(host);
    if (pc == None) continue;
    if (givers[pc]++ == 0) table[pc] = static_cast<std::uint16_t>(host);
  }
  for (const TOwnByte& entry : own) {
    if (cell(entry.Host) != entry.Pc) throw "an own byte that does not give its PC byte";
    table[entry.Pc] = entry.Host;
    givers[entry.Pc] = 1;
  }
  for (int count : givers)
    if (count > 1) throw "a PC byte of several host bytes without its own byte";
  for (int pc = 0; pc < 256; ++pc)
    if (table[pc] == EbcdicSpace && pc != 0x20) throw "a PC byte other than the space gives 0x40";
  return table;
}

template <std::size_t N>
consteval TReverseByteTable InvertCodeGrid(const TCodeGrid& grid, const TOwnByte (&own)[N]) {
  return InvertByteCells([&grid](int host) { return GridCell(grid, host); }, own);
}

consteval TDirectTable HostBytesOf(const TReverseByteTable& table) {
  TDirectTable bytes{};
  for (int pc = 0; pc < 256; ++pc) bytes[pc] = static_cast<std::uint8_t>(table[pc]);
  return bytes;
}

template <std::size_t N>
consteval TReverseByteTable InvertByteGrid(const std::array<int, 256>& grid, const TOwnByte (&own)[N]) {
  return InvertByteCells([&grid](int host) { return grid[host]; }, own);
}

// The inverse of a table of host pairs (index host, value the PC code or 0), with the PC codes
// that only the host code page holds added from `extras` (each a {Code, Host} pair). Two host
// pairs of one PC code stop the build.
template <typename TForward, typename TExtras>
consteval void InvertPairs(const TForward& forward, const TExtras& extras, TReversePairTable& table) {
  for (int host = 0; host < 65536; ++host) {
    const int code = forward[host];
    if (code == 0) continue;
    if (table[code] != 0) throw "two host pairs of one PC code";
    table[code] = static_cast<std::uint16_t>(host);
  }
  for (const auto& extra : extras) {
    if (table[extra.Code] != 0) throw "an extra code that a host pair already gives";
    table[extra.Code] = static_cast<std::uint16_t>(extra.Host);
  }
}

}  // namespace qorv
