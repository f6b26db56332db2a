// SPDX-License-Identifier: Apache-2.0
// Laying out the record program: where each output byte of the fields it takes comes from.

#include "kernels/RecordProgram.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "fields/NumberText.h"

namespace qorv {
namespace {

constexpr int Bytes = 64 * TRecordProgram::MaxRegisters;

// The fields it takes pay only where there are many short ones: long text is as fast in its own
// loop, without permutes.
constexpr int ShortField = 16;
constexpr int FewestShortFields = 4;

enum class TSource : std::uint8_t { None, Primary, High, Constant };

// What a lane makes of its byte: the byte through the text table or as it is, or a number's digit
// or sign character from one nibble of it.
enum class TRole : std::uint8_t { Byte, Digit, ZonedDigit, PackedSign, ZonedSign, SignedPackedSign, UnsignedPackedSign };

// The sign lane of a packed field, by the sign rule of its code.
TRole PackedSignRole(TPackedSigns signs) {
  switch (signs) {
    case TPackedSigns::Signed: return TRole::SignedPackedSign;
    case TPackedSigns::Unsigned: return TRole::UnsignedPackedSign;
    default: return TRole::PackedSign;
  }
}

// The class that the last byte of a packed field needs, and the one that makes it minus.
TByteClass PackedSignClass(TPackedSigns signs) {
  switch (signs) {
    case TPackedSigns::Signed: return SignedPackedSign;
    case TPackedSigns::Unsigned: return UnsignedPackedSign;
    default: return PackedSign;
  }
}

TByteClass PackedMinusClass(TPackedSigns signs) { return signs == TPackedSigns::Unsigned ? TByteClass{} : PackedMinus; }

struct TLane {
  TSource Source = TSource::None;
  std::uint8_t Value = 0;  // a constant's byte
  int InByte = 0;  // a Primary or High lane's byte of the record
  TRole Role = TRole::Byte;
};

// The output bytes of a number segment: the sign character, then the digits with the point
// before the last `Decimals` of them. Digit d of a zoned field is the low nibble of byte d; of a
// packed field, the high nibble of byte d / 2 for even d, the low one for odd d.
bool LayOutNumber(const TSegment& segment, TLane* out) {
  const bool packed = segment.Kind == TSegmentKind::PackedString;
  const int digits = packed ? 2 * segment.InLength - 1 : segment.InLength;
  const int point = PointPosition(1 + digits, segment.Decimals, digits);
  if (1 + digits + (point > 0 ? 1 : 0) != segment.OutLength) return false;
  const int last = segment.InOffset + segment.InLength - 1;
  int j = 0;
  out[j++] = {packed ? TSource::Primary : TSource::High, 0, last,
              packed ? PackedSignRole(segment.PackedSigns) : TRole::ZonedSign};
  for (int digit = 0; digit < digits; ++digit) {
    if (j == point) out[j++] = {TSource::Constant, 0x2E, 0};
    if (packed) {
      out[j++] = {digit % 2 == 0 ? TSource::High : TSource::Primary, 0, segment.InOffset + digit / 2, TRole::Digit};
    } else {
      const bool lastDigit = digit == digits - 1;
      out[j++] = {TSource::Primary, 0, segment.InOffset + digit, lastDigit ? TRole::Digit : TRole::ZonedDigit};
    }
  }
  return true;
}

// The table of most short text fields.
const TDirectTable* CommonTable(const TBlockPlan& plan) {
  const TDirectTable* best = nullptr;
  int bestCount = 0;
  for (int s = 0; s < plan.SegmentCount; ++s) {
    const TSegment& segment = plan.Segments[s];
    if (segment.Kind != TSegmentKind::Translate || segment.InLength > ShortField) continue;
    int count = 0;
    for (int t = 0; t < plan.SegmentCount; ++t)
      count += plan.Segments[t].Kind == TSegmentKind::Translate && plan.Segments[t].Table == segment.Table &&
               plan.Segments[t].InLength <= ShortField;
    if (count > bestCount) best = segment.Table, bestCount = count;
  }
  return best;
}

// At the AVX2 level text keeps its loops (`table` null). The AVX-512 form takes the fields within
// the first `limit` bytes, the AVX2 one those of the whole record.
bool Takes(const TSegment& segment, const TDirectTable* table, int limit) {
  if (segment.InOffset + segment.InLength > limit || segment.OutOffset + segment.OutLength > limit)
    return false;
  switch (segment.Kind) {
    case TSegmentKind::Copy:
    case TSegmentKind::LineEnd:
    case TSegmentKind::Zoned:
    case TSegmentKind::PackedString: return true;
    case TSegmentKind::Translate: return table != nullptr && segment.Table == table;
    default: return false;
  }
}

void SetLane(std::uint64_t& mask, int byte) { mask |= 1ULL << (byte % 64); }

}  // namespace

const std::array<std::uint8_t, 256> ByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned high = b >> 4, low = b & 0x0F;
    std::uint8_t c = 0;
    if (high <= 9 && low <= 9) c |= PackedPair;
    if (high <= 9 && (low == 0xC || low == 0xD || low == 0xF)) c |= PackedSign;
    if ((high == 0xF && low <= 9) || b == EbcdicBlank) c |= ZonedDigit;
    if (high >= 0xA && low <= 9) c |= ZonedSign;
    if (low == 0xB || low == 0xD) c |= PackedMinus;
    if (high == 0xB || high == 0xD) c |= ZonedMinus;
    if (high <= 9 && low >= 0xA) c |= SignedPackedSign;
    if (high <= 9 && (low == 0xC || low == 0xF)) c |= UnsignedPackedSign;
    classes[b] = c;
  }
  return classes;
}();

namespace {

// Where each output byte of the segments the program takes comes from; false where too few short
// fields would go through it.
bool LayOutLanes(const TBlockPlan& plan, TKernelLevel level, TRecordProgram& program, TLane* lanes, int limit,
                 const std::vector<bool>& leftOut) {
  const bool permutes = level == TKernelLevel::Avx512;  // the AVX-512 form's input registers
  program.Table = permutes ? CommonTable(plan) : nullptr;
  int shortFields = 0;
  int inFirst = limit, inEnd = 0;
  int outFirst = limit, outEnd = 0;
  for (int s = 0; s < plan.SegmentCount; ++s) {
    const TSegment& segment = plan.Segments[s];
    if (leftOut[static_cast<std::size_t>(s)] || !Takes(segment, program.Table, limit)) continue;
    TLane* out = lanes + segment.OutOffset;
    const int in = segment.InOffset;
    switch (segment.Kind) {
      case TSegmentKind::Zoned:
      case TSegmentKind::PackedString:
        if (!LayOutNumber(segment, out)) continue;
        for (int b = in; permutes && b < in + segment.InLength; ++b) {
          TRecordProgram::TInRegister& reg = program.In[b / 64];
          const bool last = b == in + segment.InLength - 1;
          const bool zoned = segment.Kind == TSegmentKind::Zoned;
          reg.Numbers = true;
          reg.Need[b % 64] = zoned ? (last ? ZonedSign : ZonedDigit)
                                   : (last ? PackedSignClass(segment.PackedSigns) : PackedPair);
          if (last) reg.Minus[b % 64] = zoned ? ZonedMinus : PackedMinusClass(segment.PackedSigns);
          if (last) SetLane(zoned ? reg.ZonedLast : reg.PackedLast, b);
          if (zoned || !last) SetLane(reg.Low, b);
        }
        break;
      case TSegmentKind::LineEnd:
        for (int j = 0; j < segment.OutLength; ++j) out[j] = {TSource::Constant, segment.LineEnd[j], 0};
        break;
      default:  // text and copied bytes
        for (int j = 0; j < segment.InLength; ++j) {
          out[j] = {TSource::Primary, 0, in + j};
          if (permutes && segment.Kind == TSegmentKind::Translate) SetLane(program.In[(in + j) / 64].Text, in + j);
        }
        break;
    }
    program.Covers[s] = true;
    if (segment.Kind != TSegmentKind::Copy && segment.Kind != TSegmentKind::LineEnd &&
        segment.InLength <= ShortField)
      ++shortFields;
    if (segment.InLength > 0) {
      inFirst = std::min(inFirst, in);
      inEnd = std::max(inEnd, in + segment.InLength);
    }
    outFirst = std::min(outFirst, segment.OutOffset);
    outEnd = std::max(outEnd, segment.OutOffset + segment.OutLength);
  }
  if (shortFields < FewestShortFields || inFirst >= inEnd) return false;
  program.InFirst = inFirst / 64;
  program.InRegisters = (inEnd + 63) / 64 - program.InFirst;
  program.OutFirst = outFirst / 64;
  program.OutEnd = (outEnd + 63) / 64;
  program.OutputLength = plan.OutputLength;
  return true;
}

// The AVX-512 form: each output register draws from two adjacent input registers at most.
bool AssemblePermutes(const TLane* lanes, TRecordProgram& program) {
  for (int r = program.OutFirst; r < program.OutEnd; ++r) {
    TRecordProgram::TOutRegister& reg = program.Out[r];
    int first = Bytes, lastByte = -1;
    for (int j = 0; j < 64; ++j) {
      const TLane& lane = lanes[r * 64 + j];
      if (lane.Source == TSource::Primary || lane.Source == TSource::High) {
        first = std::min(first, lane.InByte);
        lastByte = std::max(lastByte, lane.InByte);
      }
    }
    const int base = lastByte < 0 ? program.InFirst : first / 64;
    if (lastByte >= 64 * base + 128) return false;
    reg.Base = base - program.InFirst;
    for (int j = 0; j < 64; ++j) {
      const TLane& lane = lanes[r * 64 + j];
      if (lane.Source == TSource::None) continue;
      reg.Lanes |= 1ULL << j;
      if (lane.Source == TSource::Constant) {
        reg.Constant |= 1ULL << j;
        reg.Constants[j] = lane.Value;
      } else {
        if (lane.Source == TSource::High) reg.High |= 1ULL << j;
        reg.Index[j] = static_cast<std::uint8_t>(lane.InByte - 64 * base);
      }
    }
  }
  return true;
}

// The AVX2 form: each half of an output register that holds lanes of the program draws them from
// two windows of 16 input bytes at most, the first from its lowest byte, the second from the
// lowest byte past the first window (a long number's sign, read from its last byte, or bytes
// past a dropped range). False, with the output offset of a half that would need a third window.
bool AssembleShuffles(const TLane* lanes, TRecordProgram& program, int& failedHalf) {
  const int first = program.OutFirst * 2, end = (program.OutputLength + 31) / 32;
  for (int r = first; r < end; ++r) {
    TRecordProgram::TShuffledRegister reg;
    reg.OutOffset = 32 * r;
    bool any = false;
    for (int h = 0; h < 2; ++h) {
      const TLane* half = lanes + 32 * r + 16 * h;
      const auto reads = [](const TLane& lane) { return lane.Source == TSource::Primary || lane.Source == TSource::High; };
      constexpr int None = INT_MAX;
      int windows[2] = {None, None};
      for (int j = 0; j < 16; ++j)
        if (reads(half[j])) windows[0] = std::min(windows[0], half[j].InByte);
      for (int j = 0; j < 16; ++j)
        if (reads(half[j]) && half[j].InByte >= windows[0] + 16) windows[1] = std::min(windows[1], half[j].InByte);
      for (int w = 0; w < 2; ++w) reg.Windows[w][h] = windows[w] == None ? 0 : windows[w];
      reg.TwoWindows |= windows[1] != None;
      for (int j = 0; j < 16; ++j) {
        const TLane& lane = half[j];
        const int at = 16 * h + j;
        reg.Index[0][at] = reg.Index[1][at] = 0x80;
        if (lane.Source == TSource::None || 32 * r + at >= program.OutputLength) continue;
        any = true;
        reg.Lanes[at] = 0xFF;
        if (lane.Source == TSource::Constant) {
          reg.Constants[at] = lane.Value;
          continue;
        }
        const int w = lane.InByte >= windows[0] + 16 ? 1 : 0;
        if (lane.InByte >= windows[w] + 16) {
          failedHalf = 32 * r + 16 * h;
          return false;
        }
        reg.Index[w][at] = static_cast<std::uint8_t>(lane.InByte - windows[w]);
        if (lane.Role == TRole::Byte) continue;
        reg.Numbers = true;
        reg.NumberLanes[at] = 0xFF;
        if (lane.Source == TSource::High) reg.HighNibble[at] = 0xFF;
        switch (lane.Role) {
          case TRole::PackedSign: reg.Need[at] = NibblePackedSign; break;
          case TRole::SignedPackedSign: reg.Need[at] = NibbleZonedSign; break;
          case TRole::UnsignedPackedSign: reg.Need[at] = NibblePlusSign; break;
          case TRole::ZonedSign: reg.Need[at] = NibbleZonedSign; break;
          case TRole::ZonedDigit: reg.ZonedDigits[at] = 0xFF, reg.Zoned = true, reg.Need[at] = NibbleDigit; break;
          default: reg.Need[at] = NibbleDigit; break;
        }
      }
    }
    if (!any) continue;
    reg.Whole = std::all_of(reg.Lanes, reg.Lanes + 32, [](std::uint8_t lane) { return lane != 0; });
    program.Shuffled.push_back(reg);
    ++program.ShuffledCount;
  }
  return true;
}

// The AVX2 form leaves the fields of a half that would need a third window to their loops, and
// lays out the others again, this many times at most: one odd spot of a long record does not cost
// the program of the whole record.
constexpr int MostLayOuts = 8;

bool LayOutProgram(const TBlockPlan& plan, TKernelLevel level, TRecordProgram& program) {
  if (level == TKernelLevel::Plain) return false;
  const int limit = level == TKernelLevel::Avx512 ? Bytes : std::max(plan.RecordLength, plan.OutputLength);
  // Whole registers of lanes: the last output register may end past the record.
  const auto laneCount = static_cast<std::size_t>((std::max(limit, Bytes) + 31) / 32 * 32);
  std::vector<bool> leftOut(static_cast<std::size_t>(plan.SegmentCount), false);
  // Taken once for every lay-out: a wide record's lanes and registers run to hundreds of KiB, each
  // page of them a fault the first time it is written.
  std::vector<TLane> lanes(laneCount);
  std::vector<TRecordProgram::TShuffledRegister> shuffled;
  if (level == TKernelLevel::Avx2) shuffled.reserve(laneCount / 32);
  for (int layOut = 0; layOut < MostLayOuts; ++layOut) {
    program = {};
    std::fill(lanes.begin(), lanes.end(), TLane{});
    shuffled.clear();
    program.Shuffled = std::move(shuffled);
    if (!LayOutLanes(plan, level, program, lanes.data(), limit, leftOut)) return false;
    if (level == TKernelLevel::Avx512) return AssemblePermutes(lanes.data(), program);
    int failedHalf = 0;
    if (AssembleShuffles(lanes.data(), program, failedHalf)) return true;
    shuffled = std::move(program.Shuffled);
    for (int s = 0; s < plan.SegmentCount; ++s) {
      const TSegment& segment = plan.Segments[s];
      if (program.Covers[s] && segment.OutOffset < failedHalf + 16 && segment.OutOffset + segment.OutLength > failedHalf)
        leftOut[static_cast<std::size_t>(s)] = true;
    }
  }
  return false;
}

}  // namespace

bool PlanRecordProgram(const TBlockPlan& plan, TKernelLevel level, TRecordProgram& program) {
  program = {};
  if (LayOutProgram(plan, level, program)) return true;
  program = {};  // a refused plan covers no segment
  return false;
}

}  // namespace qorv
