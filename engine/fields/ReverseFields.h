// SPDX-License-Identifier: Apache-2.0
// The character fields of a PC record back into their host codes, one field at a time: kanji pairs
// by the inverse arithmetic or the IBM pair table, and the mixed fields of "ibm930" and "ibm939",
// whose runs of pairs get their SO and SI back. Every field keeps its width. Single-byte text goes
// through the kernels' byte loops (records/ReverseText.h).
#pragma once

#include <cstdint>

#include "fields/ReverseTables.h"

namespace qorv {

// The PC code of a kanji field and the host code it goes back into.
enum class TPcKanji : std::uint8_t { Sjis, Euc };
enum class THostKanji : std::uint8_t { Jisk, Euck, Ibmk };

// The double-byte space of each host kanji code: what a pair without a host code becomes.
constexpr std::uint16_t HostKanjiSpace(THostKanji code) {
  return code == THostKanji::Jisk ? 0x2121 : code == THostKanji::Euck ? 0xA1A1 : 0x4040;
}

// The JIS X 0208 pair (rows and cells 21 to 7E) of a Shift_JIS pair of leads 81-9F and E0-EF and
// trails 40-7E and 80-FC, or 0 for any other pair: the inverse of JisToSjis.
constexpr std::uint16_t SjisToJis(std::uint8_t s1, std::uint8_t s2) {
  const bool lead = (s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF);
  const bool trail = s2 >= 0x40 && s2 <= 0xFC && s2 != 0x7F;
  if (!lead || !trail) return 0;
  int row = 2 * (s1 < 0xA0 ? s1 - 0x70 : s1 - 0xB0);
  int cell = s2 - 0x7E;
  if (s2 < 0x9F) {
    row -= 1;
    cell = s2 - 0x1F - (s2 >= 0x80 ? 1 : 0);
  }
  return static_cast<std::uint16_t>(row << 8 | cell);
}

static_assert(SjisToJis(0x88, 0x9F) == 0x3021 && SjisToJis(0x81, 0x40) == 0x2121);
static_assert(SjisToJis(0xEF, 0xFC) == 0x7E7E && SjisToJis(0xF0, 0x40) == 0 && SjisToJis(0x88, 0x7F) == 0);

// The host pair of one PC pair, or 0 when it has none.
std::uint16_t HostPairOf(TPcKanji pc, THostKanji host, std::uint8_t first, std::uint8_t second);

// Kanji: read by pairs from the first byte (an odd last byte, refused by the checks, is left as
// the host space's first byte). Returns the number of pairs without a host code, each written as
// the host code's double-byte space.
int ReverseKanjiField(const std::uint8_t* in, int length, std::uint8_t* out, TPcKanji pc, THostKanji host);

// What a mixed field met: the characters without a host code (each written as the EBCDIC space, or
// the double-byte space 4040 for a pair), and the first character that did not fit.
struct TMixedResult {
  int Unmapped = 0;
  int CutAt = -1;     // the PC index of the first character left out; -1 when everything fit
  int CutLength = 0;  // its bytes: 1 or 2
};

// A Shift_JIS field into a mixed host field of the same width: single bytes through `singleBytes`,
// each run of pairs between SO and SI. A space just before a run becomes its SO and one just after
// becomes its SI; where none is there the shift code is inserted, and the spaces at the field's end
// take up the growth. A field that still does not fit ends at a whole character, its run closed by
// SI, the bytes after it EBCDIC spaces.
TMixedResult ReverseMixedField(const std::uint8_t* in, int length, std::uint8_t* out,
                               const TReverseByteTable& singleBytes);

}  // namespace qorv
