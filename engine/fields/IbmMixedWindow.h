// SPDX-License-Identifier: Apache-2.0
// The shift state of a mixed field found for up to 64 bytes at once, from the bit masks of its SO
// and SI bytes (one bit a byte), by carries instead of a branch per byte: which bytes are single,
// which start a pair, which are a first byte with no second; and the pairs then looked up one by
// one, a set bit at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "fields/IbmHostTables.h"

namespace qorv {

struct TMixedWindow {
  std::uint64_t Leads;  // first bytes of whole pairs
  std::uint64_t Lone;   // first bytes with no second byte: a shift code or the field's end follows
  int Taken;            // bytes done: all, or all but a first byte whose second is in the next window
  bool DoubleAfter;     // the mode after the bytes taken
};

// Plans `length` bytes (1 to 64) of a field whose mode before them is `doubleBefore`; `more`
// when the field goes on after them (then `length` is 64). Every window starts at a byte that is
// not a second byte, so a byte in double-byte mode at its start begins a pair.
constexpr TMixedWindow PlanMixedWindow(std::uint64_t so, std::uint64_t si, int length,
                                       bool doubleBefore, bool more) {
  const std::uint64_t valid = length >= 64 ? ~0ULL : (1ULL << length) - 1;
  // A run goes on through every byte but SI, and SO starts one: the carry into each bit of
  // (not SI) + SO + the mode before is the mode before that byte.
  const std::uint64_t through = ~si;
  const std::uint64_t before = (through + so + (doubleBefore ? 1 : 0)) ^ through ^ so;
  const std::uint64_t after = so | (through & before);
  const std::uint64_t pairBytes = before & ~(so | si) & valid;
  // Each stretch of pair bytes pairs from its first byte. Adding its first bit clears a stretch
  // that starts on an even bit (the carry stops past its end), so those are told from the others.
  constexpr std::uint64_t Even = 0x5555555555555555ULL;
  const std::uint64_t starts = pairBytes & ~(pairBytes << 1);
  const std::uint64_t evenStretches = pairBytes & ~(pairBytes + (starts & Even));
  std::uint64_t leads = (evenStretches & Even) | (pairBytes & ~evenStretches & ~Even);
  std::uint64_t lone = leads & ~(pairBytes >> 1);
  int taken = length;
  if (more && (leads >> 63) != 0) {  // its second byte is the next window's first
    leads &= ~(1ULL << 63);
    lone &= ~(1ULL << 63);
    taken = 63;
  }
  return {leads & ~lone, lone, taken, ((after >> (taken - 1)) & 1) != 0};
}

// SO, a pair, SI, a single byte: one pair at bit 1. SO, one byte, SI: a lone first byte. SO at the
// first byte of a window of 64 that the field goes on after: pairs from bit 1, the last first
// byte (bit 63) left to the next window, in double-byte mode.
static_assert(PlanMixedWindow(0b00001, 0b01000, 5, false, false).Leads == 0b00010);
static_assert(PlanMixedWindow(0b001, 0b100, 3, false, false).Lone == 0b010);
static_assert(PlanMixedWindow(1, 0, 64, false, true).Leads == 0x2AAAAAAAAAAAAAAAULL &&
              PlanMixedWindow(1, 0, 64, false, true).Taken == 63 &&
              PlanMixedWindow(1, 0, 64, false, true).DoubleAfter);
// A window that starts in double-byte mode pairs from its first byte; SI at its last byte ends it.
static_assert(PlanMixedWindow(0, 1ULL << 4, 5, true, false).Leads == 0b00101 &&
              !PlanMixedWindow(0, 1ULL << 4, 5, true, false).DoubleAfter);

// Looks up the pairs of `leads` (bits of the bytes from `in`) in the Shift_JIS table and stores
// them over `out`; false if some pair has no code (its bytes then are left to the careful path).
// A load, a look-up and a store a pair, in the swapped table on a little-endian processor.
inline bool StoreMixedPairs(const std::uint8_t* in, std::uint8_t* out, std::uint64_t leads) {
  std::uint32_t missing = 0;  // bit 31 set by a code 0
  for (; leads != 0; leads &= leads - 1) {
    const int at = std::countr_zero(leads);
    std::uint16_t code;
    if constexpr (std::endian::native == std::endian::little) {
      std::uint16_t pair;
      std::memcpy(&pair, in + at, 2);
      code = IbmKanjiSjisSwapped[pair];
      std::memcpy(out + at, &code, 2);
    } else {
      code = IbmKanjiSjisTable[in[at] * 256 + in[at + 1]];
      const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
      std::memcpy(out + at, bytes, 2);
    }
    missing |= std::uint32_t{code} - 1;
  }
  return (missing >> 31) == 0;
}

}  // namespace qorv
