// The shift state of a mixed field found for up to 64 bytes at once, from the bit masks of its SO
// and SI bytes (one bit a byte), by carries instead of a branch per byte: which bytes are single,
// which start a pair, which are a first byte with no second. The vector loops take the masks from
// compares and translate the single bytes a register at a time; the pairs are then looked up one
// by one, a set bit at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "fields/IbmHostTables.h"
#include "records/BlockPlan.h"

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

// Runs a mixed segment over a batch. `window(in, out, count, room, doubleBefore, more)` reads
// `count` bytes (1 to 64) from `in`, writes their single bytes and shift-code spaces to `out` (and
// may write anything in the `room` bytes from it, 64 at most being asked) and returns their plan; the
// pairs are stored here. A field of one window has its pairs stored one record behind, after the
// next record's window: the branch that ends a record's pairs then waits on a plan long known,
// not on the compares just issued, and the next record's work is not undone when it goes wrong.
template <typename TWindow>
[[gnu::always_inline]] inline void RunMixedSegment(const TSegment& segment, const TRecordBatch& batch,
                                                   TWindow window) {
  const int length = segment.InLength;
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  const std::size_t count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
  if (length <= 64) {
    std::uint64_t leads = 0;
    bool lone = false;
    for (std::size_t r = 0; r < count; ++r, in += inStride, out += outStride) {
      const TMixedWindow planned = window(in, out, length, segment.OutRoom, false, false);
      if (r > 0) batch.Careful[r - 1] |= !StoreMixedPairs(in - inStride, out - outStride, leads) | lone;
      leads = planned.Leads;
      lone = planned.Lone != 0;
    }
    if (count > 0) batch.Careful[count - 1] |= !StoreMixedPairs(in - inStride, out - outStride, leads) | lone;
    return;
  }
  for (std::size_t r = 0; r < count; ++r, in += inStride, out += outStride) {
    bool clean = true;
    bool doubleBytes = false;
    for (int at = 0;;) {
      const int left = length - at;
      const TMixedWindow planned = window(in + at, out + at, left < 64 ? left : 64, segment.OutRoom - at, doubleBytes,
                                                left > 64);
      clean &= planned.Lone == 0;
      clean &= StoreMixedPairs(in + at, out + at, planned.Leads);
      if (left <= 64) break;
      doubleBytes = planned.DoubleAfter;
      at += planned.Taken;
    }
    batch.Careful[r] |= !clean;
  }
}

}  // namespace qorv
