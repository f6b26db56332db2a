// Laying out the record program: where each output byte of the fields it takes comes from.

#include "records/RecordProgram.h"

#include <algorithm>

#include "fields/NumberText.h"

namespace qorv {
namespace {

constexpr int Bytes = 64 * TRecordProgram::MaxRegisters;

// The fields it takes pay only where there are many short ones: long text is as fast in its own
// loop, without permutes.
constexpr int ShortField = 16;
constexpr int FewestShortFields = 4;

enum class TSource : std::uint8_t { None, Primary, High, Constant };

struct TLane {
  TSource Source = TSource::None;
  std::uint8_t Value = 0;  // a constant's byte
  int InByte = 0;  // a Primary or High lane's byte of the record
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
  out[j++] = {packed ? TSource::Primary : TSource::High, 0, last};
  for (int digit = 0; digit < digits; ++digit) {
    if (j == point) out[j++] = {TSource::Constant, 0x2E, 0};
    if (packed) {
      out[j++] = {digit % 2 == 0 ? TSource::High : TSource::Primary, 0, segment.InOffset + digit / 2};
    } else {
      out[j++] = {TSource::Primary, 0, segment.InOffset + digit};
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

bool Takes(const TSegment& segment, const TDirectTable* table) {
  if (segment.InOffset + segment.InLength > Bytes || segment.OutOffset + segment.OutLength > Bytes)
    return false;
  switch (segment.Kind) {
    case TSegmentKind::Copy:
    case TSegmentKind::LineEnd:
    case TSegmentKind::Zoned:
    case TSegmentKind::PackedString: return true;
    case TSegmentKind::Translate: return segment.Table == table;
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
    if (low == 0xD) c |= PackedMinus;
    if (high == 0xB || high == 0xD) c |= ZonedMinus;
    classes[b] = c;
  }
  return classes;
}();

namespace {

bool LayOutProgram(const TBlockPlan& plan, TRecordProgram& program) {
  program.Table = CommonTable(plan);
  TLane lanes[Bytes];
  int shortFields = 0;
  int inFirst = Bytes, inEnd = 0;
  int outFirst = Bytes, outEnd = 0;
  for (int s = 0; s < plan.SegmentCount; ++s) {
    const TSegment& segment = plan.Segments[s];
    if (!Takes(segment, program.Table)) continue;
    TLane* out = lanes + segment.OutOffset;
    const int in = segment.InOffset;
    switch (segment.Kind) {
      case TSegmentKind::Zoned:
      case TSegmentKind::PackedString:
        if (!LayOutNumber(segment, out)) continue;
        for (int b = in; b < in + segment.InLength; ++b) {
          TRecordProgram::TInRegister& reg = program.In[b / 64];
          const bool last = b == in + segment.InLength - 1;
          const bool zoned = segment.Kind == TSegmentKind::Zoned;
          reg.Numbers = true;
          reg.Need[b % 64] = zoned ? (last ? ZonedSign : ZonedDigit) : (last ? PackedSign : PackedPair);
          if (last) reg.Minus[b % 64] = zoned ? ZonedMinus : PackedMinus;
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
          if (segment.Kind == TSegmentKind::Translate) SetLane(program.In[(in + j) / 64].Text, in + j);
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

  // Each output register draws from two adjacent input registers at most.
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

}  // namespace

bool PlanRecordProgram(const TBlockPlan& plan, TRecordProgram& program) {
  program = {};
  if (LayOutProgram(plan, program)) return true;
  program = {};  // a refused plan covers no segment
  return false;
}

}  // namespace qorv
