// SPDX-License-Identifier: Apache-2.0
// The AVX2 loops of numbers: packed and zoned fields put in order by one shuffle per 16-byte half,
// and binary fields four records at a time in 64-bit lanes.

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>
#include <cstring>

#include "kernels/avx2/Avx2Target.h"
#include "fields/NumberFields.h"

namespace qorv::avx2 {
namespace {

// Number fields: the digits in lanes from 0 on (the nibbles of a packed field's bytes interleaved,
// high, low, high, ...), checked in one or two compares, and the output put in order by one
// shuffle per half (from its own half and from the other) with the sign character and the point
// added after. An output of up to 16 bytes takes one half. Packed fields of up to 15 bytes.
constexpr int LongestVectorPacked = 15;

struct TPackedShape {
  __m256i Own;    // per output byte: the source lane in its own half, or 0x80
  __m256i Other;  // the source lane in the other half, or 0x80
  __m256i Extras[2];  // sign character and point, positive and negative
};

// `source[j]` is the digit lane of output byte j, -1 for none, -2 for the point; the sign's byte
// (positive, negative) is ORed into output byte `signAt`.
QORV_AVX2 inline void PrepareShape(const int* source, int width, int signAt, const std::uint8_t sign[2],
                                   TPackedShape& shape) {
  alignas(32) std::uint8_t own[32], other[32], extras[2][32] = {};
  for (int j = 0; j < 32; ++j) {
    own[j] = other[j] = 0x80;
    const int lane = j < width ? source[j] : -1;
    if (lane == -2) {
      extras[0][j] = extras[1][j] = 0x2E;
    } else if (lane >= 0 && (lane < 16) == (j < 16)) {
      own[j] = static_cast<std::uint8_t>(lane & 15);
    } else if (lane >= 0) {
      other[j] = static_cast<std::uint8_t>(lane & 15);
    }
  }
  extras[0][signAt] |= sign[0];
  extras[1][signAt] |= sign[1];
  shape.Own = _mm256_load_si256(reinterpret_cast<const __m256i*>(own));
  shape.Other = _mm256_load_si256(reinterpret_cast<const __m256i*>(other));
  shape.Extras[0] = _mm256_load_si256(reinterpret_cast<const __m256i*>(extras[0]));
  shape.Extras[1] = _mm256_load_si256(reinterpret_cast<const __m256i*>(extras[1]));
}

QORV_AVX2 inline __m256i NibbleLanes(const std::uint8_t* field) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i low = _mm_and_si128(bytes, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi8(high, low)),
                                 _mm_unpackhi_epi8(high, low), 1);
}

QORV_AVX2 inline __m128i HalfNibbleLanes(const std::uint8_t* field) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(field));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i low = _mm_and_si128(bytes, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
  return _mm_unpacklo_epi8(high, low);
}

QORV_AVX2 inline unsigned BadDigits(__m256i nibbles, unsigned digitLanes) {
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(nibbles, _mm256_set1_epi8(9)))) &
         digitLanes;
}

QORV_AVX2 inline unsigned BadDigits(__m128i nibbles, unsigned digitLanes) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)))) & digitLanes;
}

// What a field's loop body makes of one record's field: its digits as characters in their lanes,
// the sign, and whether the careful path must do it again.
struct THalfDigits {
  __m128i Chars;
  bool Negative;
  bool Irregular;
};

struct TWholeDigits {
  __m256i Chars;
  bool Negative;
  bool Irregular;
};

QORV_AVX2 inline __m256i ApplyShape(const TPackedShape& shape, __m256i chars, bool negative) {
  const __m256i swapped = _mm256_permute2x128_si256(chars, chars, 0x01);
  return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(chars, shape.Own),
                                         _mm256_shuffle_epi8(swapped, shape.Other)),
                         shape.Extras[negative]);
}

// The loop shared by the number fields: the digits of each record's field put in order by the
// shape. `half(in)` and `whole(in)` give the digits of a field whose output fits 16 bytes and 32.
template <typename THalf, typename TWhole>
QORV_AVX2 void ShapedLoop(const TSegment& segment, const TRecordBatch& batch, const int* source,
                          int signAt, const std::uint8_t sign[2], THalf half, TWhole whole) {
  TPackedShape shape;
  PrepareShape(source, segment.OutLength, signAt, sign, shape);
  const auto width = static_cast<std::size_t>(segment.OutLength);
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  if (width <= 16) {
    const bool wide = segment.OutRoom >= 16;
    const __m128i order = _mm256_castsi256_si128(shape.Own);
    const __m128i extras[2] = {_mm256_castsi256_si128(shape.Extras[0]),
                               _mm256_castsi256_si128(shape.Extras[1])};
    std::uint8_t* const careful = batch.Careful;
    for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride) {
      const THalfDigits digits = half(in);
      StoreField(out, _mm_or_si128(_mm_shuffle_epi8(digits.Chars, order), extras[digits.Negative]),
                 wide, width);
      careful[r] |= digits.Irregular;
    }
    return;
  }
  const bool wide = WideStores(segment);
  std::uint8_t* const careful = batch.Careful;
  for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride) {
    const TWholeDigits digits = whole(in);
    StoreField(out, ApplyShape(shape, digits.Chars, digits.Negative), wide, width);
    careful[r] |= digits.Irregular;
  }
}

// The sign character (when the field has one), `digits` digits from lane `firstLane` on, the point
// before the last d of them (after the sign when d = digits).
inline void TextSource(bool sign, int firstLane, int digits, int decimals, int* source) {
  const int point = PointPosition((sign ? 1 : 0) + digits, decimals, digits);
  int j = 0;
  if (sign) source[j++] = -1;
  for (int digit = 0; digit < digits; ++digit) {
    if (j == point) source[j++] = -2;
    source[j++] = firstLane + digit;
  }
}

inline void SignedTextSource(int digits, int decimals, int* source) {
  TextSource(true, 0, digits, decimals, source);
}

constexpr std::uint8_t SignCharacters[2] = {0x30, 0x2D};
constexpr std::uint8_t NoSign[2] = {0x00, 0x00};

// The bodies of "string" and "zone" over packed fields; the sign by the code's rule.
QORV_AVX2 inline THalfDigits PackedHalfDigits(const std::uint8_t* in, int length, unsigned digitLanes,
                                              TPackedSignSet signs) {
  const unsigned sign = in[length - 1] & 0x0F;
  const __m128i nibbles = HalfNibbleLanes(in);
  return {_mm_or_si128(nibbles, _mm_set1_epi8(0x30)), HoldsSign(signs.Minus, sign),
          (BadDigits(nibbles, digitLanes) != 0) || !HoldsSign(signs.Regular, sign)};
}

QORV_AVX2 inline TWholeDigits PackedWholeDigits(const std::uint8_t* in, int length, unsigned digitLanes,
                                                TPackedSignSet signs) {
  const unsigned sign = in[length - 1] & 0x0F;
  const __m256i nibbles = NibbleLanes(in);
  return {_mm256_or_si256(nibbles, _mm256_set1_epi8(0x30)), HoldsSign(signs.Minus, sign),
          (BadDigits(nibbles, digitLanes) != 0) || !HoldsSign(signs.Regular, sign)};
}

QORV_AVX2 void PackedTextLoop(const TSegment& segment, const TRecordBatch& batch, const int* source,
                              int signAt, const std::uint8_t sign[2]) {
  const int length = segment.InLength;
  const unsigned digitLanes = (1u << (2 * length - 1)) - 1;
  const TPackedSignSet signs = PackedSignSetOf(segment.PackedSigns);
  ShapedLoop(
      segment, batch, source, signAt, sign,
      [&](const std::uint8_t* in) QORV_AVX2 { return PackedHalfDigits(in, length, digitLanes, signs); },
      [&](const std::uint8_t* in) QORV_AVX2 { return PackedWholeDigits(in, length, digitLanes, signs); });
}
}  // namespace

QORV_AVX2 void PackedStringLoop(const TSegment& segment, const TRecordBatch& batch) {
  const int length = segment.InLength;
  if (length > LongestVectorPacked || !WideReads(batch)) return PlainLoops.Run(segment, batch);
  int source[32];
  SignedTextSource(2 * length - 1, segment.Decimals, source);
  PackedTextLoop(segment, batch, source, 0, SignCharacters);
}

// "zone": the digits in order, the last one moved from zone 3 into zone 7 when negative.
QORV_AVX2 void PackedZoneLoop(const TSegment& segment, const TRecordBatch& batch) {
  const int length = segment.InLength;
  if (length > LongestVectorPacked || !WideReads(batch)) return PlainLoops.Run(segment, batch);
  int source[32];
  for (int j = 0; j < 2 * length - 1; ++j) source[j] = j;
  // The digit lane brings 0x30 + digit; a negative sign ORs 0x40 into it (0x30 | 0x40 = 0x70).
  const std::uint8_t sign[2] = {0x00, 0x40};
  PackedTextLoop(segment, batch, source, 2 * length - 2, sign);
}
namespace {

// Zoned fields of up to 30 bytes: the low nibbles as digits (a blank's gives "0"), every byte but
// the last checked for F0 to F9 or a blank, the last byte's zone read as the sign.
constexpr int LongestVectorZoned = 30;

// The bytes that are F0 to F9 or blanks, one bit each.
QORV_AVX2 inline unsigned ZonedDigitBits(__m128i bytes) {
  const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xF0)));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
  const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(EbcdicBlank));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, blank)));
}

QORV_AVX2 inline unsigned ZonedDigitBits(__m256i bytes) {
  const __m256i offset = _mm256_sub_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xF0)));
  const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(9)), offset);
  const __m256i blank = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(EbcdicBlank));
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(digit, blank)));
}

QORV_AVX2 inline THalfDigits ZonedHalfDigits(const std::uint8_t* in, int length, unsigned leading) {
  const std::uint8_t last = in[length - 1];
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  return {_mm_or_si128(_mm_and_si128(bytes, _mm_set1_epi8(0x0F)), _mm_set1_epi8(0x30)),
          IsNegativeZone(last), (leading & ~ZonedDigitBits(bytes)) != 0 || !IsRegularZonedLast(last)};
}

QORV_AVX2 inline TWholeDigits ZonedWholeDigits(const std::uint8_t* in, int length, unsigned leading) {
  const std::uint8_t last = in[length - 1];
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  return {_mm256_or_si256(_mm256_and_si256(bytes, _mm256_set1_epi8(0x0F)), _mm256_set1_epi8(0x30)),
          IsNegativeZone(last), (leading & ~ZonedDigitBits(bytes)) != 0 || !IsRegularZonedLast(last)};
}
}  // namespace

QORV_AVX2 void ZonedLoop(const TSegment& segment, const TRecordBatch& batch) {
  const int length = segment.InLength;
  if (length > LongestVectorZoned || !WideReads(batch)) return PlainLoops.Run(segment, batch);
  int source[32];
  SignedTextSource(length, segment.Decimals, source);
  const unsigned leading = (1u << (length - 1)) - 1;
  ShapedLoop(
      segment, batch, source, 0, SignCharacters,
      [&](const std::uint8_t* in) QORV_AVX2 { return ZonedHalfDigits(in, length, leading); },
      [&](const std::uint8_t* in) QORV_AVX2 { return ZonedWholeDigits(in, length, leading); });
}

QORV_AVX2 void PackedPackedLoop(const TSegment& segment, const TRecordBatch& batch) {
  const std::size_t length = static_cast<std::size_t>(segment.InLength);
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  const bool wide = WideReads(batch) && WideStores(segment);
  std::uint8_t* const careful = batch.Careful;
  const TPackedSignSet signs = PackedSignSetOf(segment.PackedSigns);
  for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride) {
    const unsigned last = in[length - 1];
    const unsigned sign = last & 0x0F;
    MapBytes(in, length, out, wide, [](__m256i v) QORV_AVX2 { return v; });
    out[length - 1] = static_cast<std::uint8_t>((last & 0xF0) | (HoldsSign(signs.Minus, sign) ? 7 : 3));
    careful[r] |= !HoldsSign(signs.Regular, sign);
  }
}
namespace {

// Binary fields, four records at a time in the 64-bit lanes of a register: each field loaded with
// one 8-byte read, its bytes reversed into the low end of its lane by one shuffle; the magnitude
// split into words of eight digits by exact divisions (multiplications by a reciprocal, in 32-bit
// products or in doubles where the quotient has room to be exact); each word made into digits by
// multiplications in 32-bit and 16-bit lanes; then the words of two records side by side in the two
// halves of a register, put in order by the shape in one shuffle per half. An output longer than
// 16 bytes is stored as its first 16 bytes and its last 16, overlapping.

// x / 390625 (shift 49) or x / 10^8 (shift 57) for the low 32 bits of each lane: 2^49 / 390625
// rounded up is exact for any x below 2^32, and 10^8 = 2^8 * 390625.
constexpr std::uint32_t QuotientBy390625Factor = 1441151881;
constexpr std::uint32_t E8 = 100000000;

QORV_AVX2 inline __m256i SmallQuotientLanes(__m256i x, int shift) {
  return _mm256_srli_epi64(_mm256_mul_epu32(x, _mm256_set1_epi64x(QuotientBy390625Factor)), shift);
}

// x / divisor in each lane, exact for x < 2^49: x is exact as a double, and the reciprocal is
// taken 2^-50 large, more than the roundings of it and of the product can take away (so an exact
// multiple never falls short of its quotient) and, below 2^49, less than the 1 / divisor by which
// any other x falls short of the next quotient.
QORV_AVX2 inline __m256i DoubleQuotientLanes(__m256i x, double divisor) {
  const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);  // the bits of 2^52
  const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
  const __m256d value = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(x, magic)), twoTo52);
  const __m256d quotient = _mm256_round_pd(_mm256_mul_pd(value, _mm256_set1_pd(1.0 / divisor * (1.0 + 0x1p-50))),
                                           _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  return _mm256_xor_si256(_mm256_castpd_si256(_mm256_add_pd(quotient, twoTo52)), magic);
}

// x - quotient * 10^8, in the low 32 bits of each lane (the only bits the digits read).
QORV_AVX2 inline __m256i RemainderLanes(__m256i x, __m256i quotient) {
  return _mm256_sub_epi32(x, _mm256_mul_epu32(quotient, _mm256_set1_epi64x(E8)));
}

// m / 10^8 for any 64-bit m: m / 2^8 = A * 2^24 + B, A < 2^32 divided first by a 32-bit product,
// then its remainder with B (below 2^43) through doubles.
QORV_AVX2 inline __m256i WideQuotientLanes(__m256i m) {
  const __m256i high = SmallQuotientLanes(_mm256_srli_epi64(m, 32), 49);
  const __m256i rest = _mm256_sub_epi64(_mm256_srli_epi64(m, 8),
                                        _mm256_slli_epi64(_mm256_mul_epu32(high, _mm256_set1_epi64x(390625)), 24));
  return _mm256_add_epi64(_mm256_slli_epi64(high, 24), DoubleQuotientLanes(rest, 390625.0));
}

// The 8 ASCII digits of the low 32 bits of each lane (below 10^8), most significant first in
// memory order: split 4 + 4 into 32-bit lanes, 2 + 2 into 16-bit lanes, 1 + 1 into bytes, each
// quotient by a multiplier exact for the range it sees.
QORV_AVX2 inline __m256i EightDigitLanes(__m256i x) {
  const __m256i high = _mm256_srli_epi64(_mm256_mul_epu32(x, _mm256_set1_epi64x(109951163)), 40);
  const __m256i low = _mm256_sub_epi32(x, _mm256_mul_epu32(high, _mm256_set1_epi64x(10000)));
  __m256i lanes = _mm256_or_si256(high, _mm256_slli_epi64(low, 32));
  // Each v < 10^4 becomes v / 100 + (v % 100) * 2^16 = v * 2^16 + (v / 100) * (1 - 100 * 2^16);
  // the quotient from the low 16 bits of each 32-bit lane, the high ones multiplied by 0.
  const __m256i hundreds = _mm256_srli_epi16(_mm256_mulhi_epu16(lanes, _mm256_set1_epi32(5243)), 3);
  lanes = _mm256_add_epi32(_mm256_slli_epi32(lanes, 16), _mm256_mullo_epi32(hundreds, _mm256_set1_epi32(1 - 100 * 65536)));
  // Each v < 100 becomes v / 10 + (v % 10) * 2^8, the same way in 16 bits.
  const __m256i tens = _mm256_mulhi_epu16(lanes, _mm256_set1_epi16(6554));
  lanes = _mm256_add_epi16(_mm256_slli_epi16(lanes, 8), _mm256_mullo_epi16(tens, _mm256_set1_epi16(1 - 10 * 256)));
  return _mm256_or_si256(lanes, _mm256_set1_epi8(0x30));
}

// How 16 output bytes are made from the 16 digit lanes of one record (its first two words, or for
// three words the last two): per output byte, the lane or 0x80, and the sign character and point.
struct TBinaryPiece {
  __m256i Order;      // the same in both halves
  __m256i Extras[2];  // positive, negative
};

// The piece for output bytes `from` to `from + 15`, whose digit lanes start at `firstLane`.
QORV_AVX2 inline TBinaryPiece PrepareBinaryPiece(const int* source, int width, int from, int firstLane,
                                                 const std::uint8_t sign[2]) {
  alignas(16) std::uint8_t order[16], extras[2][16] = {};
  for (int k = 0; k < 16; ++k) {
    const int j = from + k;
    const int lane = j < width ? source[j] : -1;
    order[k] = lane >= firstLane && lane < firstLane + 16 ? static_cast<std::uint8_t>(lane - firstLane) : 0x80;
    if (lane == -2) extras[0][k] = extras[1][k] = 0x2E;
    if (j == 0) {
      extras[0][k] |= sign[0];
      extras[1][k] |= sign[1];
    }
  }
  const auto broadcast = [](const std::uint8_t* bytes) QORV_AVX2 {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
  };
  return {broadcast(order), {broadcast(extras[0]), broadcast(extras[1])}};
}

// Two records' pieces, one in each half; `negative` is all ones in the half of a negative record.
QORV_AVX2 inline __m256i ApplyPiece(const TBinaryPiece& piece, __m256i lanes, __m256i negative) {
  return _mm256_or_si256(_mm256_shuffle_epi8(lanes, piece.Order),
                         _mm256_blendv_epi8(piece.Extras[0], piece.Extras[1], negative));
}

template <int Words, bool Signed>
QORV_AVX2 void BinaryWordsLoop(const TSegment& segment, const TRecordBatch& batch, int digits) {
  int source[32];
  TextSource(Signed, 8 * Words - digits, digits, segment.Decimals, source);
  const int width = segment.OutLength;
  const int length = segment.InLength;
  const std::uint8_t* sign = Signed ? SignCharacters : NoSign;
  // Up to 16 bytes, one piece from the first two words; more, the first 16 from the first two
  // words and the last 16 from the last two.
  const bool twoPieces = width > 16;
  const int lastFrom = twoPieces ? width - 16 : 0;
  const TBinaryPiece first = PrepareBinaryPiece(source, width, 0, 0, sign);
  const TBinaryPiece last = PrepareBinaryPiece(source, width, lastFrom, Words == 3 ? 8 : 0, sign);
  const bool wide = twoPieces || segment.OutRoom >= 16;
  // The field's bytes, big-endian, into the low bytes of each lane; the bytes above it zero.
  alignas(32) std::uint8_t reverse[32];
  for (int k = 0; k < 32; ++k)
    reverse[k] = k % 8 < length ? static_cast<std::uint8_t>((k & ~7) % 16 + length - 1 - k % 8) : 0x80;
  const __m256i reverseOrder = _mm256_load_si256(reinterpret_cast<const __m256i*>(reverse));
  const long long topBit = length == 8 ? 0 : 1LL << (8 * length - 1);
  const __m256i fieldBits = _mm256_set1_epi64x(length == 8 ? -1LL : 2 * topBit - 1);
  const std::size_t inStride = batch.InStride, outStride = batch.OutStride, count = batch.Count;
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;

  // Records r to r + lanes - 1 (lanes at most 4; a short group reads its last record again).
  const auto group = [&](std::size_t r, std::size_t lanes) __attribute__((always_inline)) QORV_AVX2 {
    const auto load = [&](std::size_t k) {
      std::int64_t bytes;
      std::memcpy(&bytes, in + (r + std::min(k, lanes - 1)) * inStride, 8);
      return static_cast<long long>(bytes);
    };
    __m256i magnitude = _mm256_shuffle_epi8(_mm256_set_epi64x(load(3), load(2), load(1), load(0)), reverseOrder);
    __m256i negative = _mm256_setzero_si256();
    if constexpr (Signed) {
      negative = length == 8 ? _mm256_cmpgt_epi64(negative, magnitude)
                             : _mm256_cmpgt_epi64(magnitude, _mm256_set1_epi64x(topBit - 1));
      magnitude = _mm256_sub_epi64(_mm256_xor_si256(magnitude, _mm256_and_si256(negative, fieldBits)), negative);
    }
    __m256i words[3];
    if constexpr (Words == 1) {
      words[0] = EightDigitLanes(magnitude);
      words[1] = _mm256_setzero_si256();
    } else if constexpr (Words == 2) {
      const __m256i high = length <= 4 ? SmallQuotientLanes(magnitude, 57) : DoubleQuotientLanes(magnitude, 1e8);
      words[0] = EightDigitLanes(high);
      words[1] = EightDigitLanes(RemainderLanes(magnitude, high));
    } else {
      const __m256i high = WideQuotientLanes(magnitude);
      const __m256i top = SmallQuotientLanes(_mm256_srli_epi64(high, 8), 49);
      words[0] = EightDigitLanes(top);
      words[1] = EightDigitLanes(RemainderLanes(high, top));
      words[2] = EightDigitLanes(RemainderLanes(magnitude, high));
    }
    // Records 0 and 2 in the halves of one register, 1 and 3 in the other.
    const __m256i negatives[2] = {_mm256_unpacklo_epi64(negative, negative), _mm256_unpackhi_epi64(negative, negative)};
    const __m256i heads[2] = {ApplyPiece(first, _mm256_unpacklo_epi64(words[0], words[1]), negatives[0]),
                              ApplyPiece(first, _mm256_unpackhi_epi64(words[0], words[1]), negatives[1])};
#pragma GCC unroll 4
    for (std::size_t k = 0; k < lanes; ++k) {
      const __m256i head = heads[k % 2];
      StoreField(out + (r + k) * outStride, k < 2 ? _mm256_castsi256_si128(head) : _mm256_extracti128_si256(head, 1),
                 wide, static_cast<std::size_t>(width));
    }
    if (!twoPieces) return;
    const __m256i tailWords[2] = {Words == 3 ? words[1] : words[0], Words == 3 ? words[2] : words[1]};
    const __m256i tails[2] = {ApplyPiece(last, _mm256_unpacklo_epi64(tailWords[0], tailWords[1]), negatives[0]),
                              ApplyPiece(last, _mm256_unpackhi_epi64(tailWords[0], tailWords[1]), negatives[1])};
#pragma GCC unroll 4
    for (std::size_t k = 0; k < lanes; ++k) {
      const __m256i tail = tails[k % 2];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (r + k) * outStride + lastFrom),
                       k < 2 ? _mm256_castsi256_si128(tail) : _mm256_extracti128_si256(tail, 1));
    }
  };
  std::size_t r = 0;
  for (; r + 4 <= count; r += 4) group(r, 4);
  if (r < count) group(r, count - r);
}

template <bool Signed>
QORV_AVX2 void BinaryLoopOf(const TSegment& segment, const TRecordBatch& batch) {
  if (!WideReads(batch)) {
    return Signed ? plain::BinaryLoop(segment, batch) : plain::UnsignedBinaryLoop(segment, batch);
  }
  const int digits = BinaryDigitCount(segment.InLength, Signed);
  switch (DigitWordCount(digits)) {
    case 1: return BinaryWordsLoop<1, Signed>(segment, batch, digits);
    case 2: return BinaryWordsLoop<2, Signed>(segment, batch, digits);
    default: return BinaryWordsLoop<3, Signed>(segment, batch, digits);
  }
}
}  // namespace

QORV_AVX2 void BinaryLoop(const TSegment& segment, const TRecordBatch& batch) {
  BinaryLoopOf<true>(segment, batch);
}

QORV_AVX2 void UnsignedBinaryLoop(const TSegment& segment, const TRecordBatch& batch) {
  BinaryLoopOf<false>(segment, batch);
}
}  // namespace qorv::avx2

#endif
