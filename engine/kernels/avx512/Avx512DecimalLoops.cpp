// SPDX-License-Identifier: Apache-2.0
// The packed and zoned decimal loops of the AVX-512 level. Number fields go through registers: the
// digits in lanes from 0 on (a packed field's bytes doubled into two lanes, high nibble and low
// nibble), checked in one or two compares, and the output put in order by one permute with the
// shape of the field, from the digits and two extra lanes for the sign character and the point.

#include "kernels/avx512/Avx512Target.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "fields/NumberFields.h"

namespace qorv::avx512 {

namespace {

// Number fields go through registers: the digits in lanes from 0 on (a packed field's bytes
// doubled into two lanes, high nibble and low nibble), checked in one or two compares, and the
// output put in order by one permute with the shape of the field, from the digits and two extra
// lanes for the sign character and the point. Packed fields of up to 31 bytes.
constexpr int LongestVectorPacked = 31;

struct TPackedLanes {
  __m512i Nibbles;
  __mmask64 Bad;  // digit lanes that hold no digit
};

QORV_AVX512 inline TPackedLanes SpreadNibbles(const std::uint8_t* field, __m512i doubled,
                                              __mmask64 digitLanes) {
  const __m512i bytes = _mm512_permutexvar_epi8(doubled, _mm512_loadu_si512(field));
  const __m512i low = _mm512_and_si512(bytes, _mm512_set1_epi8(0x0F));
  const __m512i high = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), _mm512_set1_epi8(0x0F));
  const __m512i nibbles = _mm512_mask_blend_epi8(0x5555555555555555ULL, low, high);
  return {nibbles, _mm512_mask_cmpgt_epu8_mask(digitLanes, nibbles, _mm512_set1_epi8(9))};
}

QORV_AVX512 inline __m512i DoubledBytes() {
  alignas(64) std::uint8_t index[64];
  for (int j = 0; j < 64; ++j) index[j] = static_cast<std::uint8_t>(j / 2);
  return _mm512_load_si512(index);
}

// Per sign nibble of a packed code: whether the code takes it without a message, and whether it
// is minus; the same 16 bytes in every 128-bit lane, for a byte shuffle by the nibble.
constexpr std::uint8_t SignRegular = 0x01, SignMinus = 0x02;

QORV_AVX512 inline __m512i SignTable(TPackedSigns code) {
  const TPackedSignSet signs = PackedSignSetOf(code);
  alignas(64) std::uint8_t bits[64];
  for (unsigned j = 0; j < 64; ++j) {
    const unsigned nibble = j % 16;
    bits[j] = static_cast<std::uint8_t>((HoldsSign(signs.Regular, nibble) ? SignRegular : 0) |
                                        (HoldsSign(signs.Minus, nibble) ? SignMinus : 0));
  }
  return _mm512_load_si512(bits);
}

}  // namespace

template <int Groups>
QORV_AVX512 void PackedStringGroups(const TSegment& segment, const TRecordBatch& batch) {
  constexpr int W = 64 / Groups;
  const int length = segment.InLength;
  const int digits = 2 * length - 1;
  const TGroupedText<Groups> text = GroupedText<Groups>(digits, segment.Decimals, segment.OutLength);
  alignas(64) std::uint8_t doubledIndex[64];
  for (int j = 0; j < 64; ++j) doubledIndex[j] = static_cast<std::uint8_t>(j / W * W + j % W / 2);
  const __m512i doubled = _mm512_load_si512(doubledIndex);
  const __mmask64 digitLanes = EveryGroup(FirstLanes(digits), W);
  const __mmask64 signLanes = EveryGroup(1ULL << digits, W);
  const __m512i signTable = SignTable(segment.PackedSigns);
  const bool wide = segment.OutRoom >= W;
  const std::size_t inStride = batch.InStride, outStride = batch.OutStride;
  const std::size_t done = ForEachGroup<Groups>(segment, batch, [&](const std::uint8_t* in, std::uint8_t* out,
                                                                   std::uint8_t* careful) QORV_AVX512 {
    const __m512i bytes = _mm512_permutexvar_epi8(doubled, LoadGroups<Groups>(in, inStride));
    const __m512i low = _mm512_and_si512(bytes, _mm512_set1_epi8(0x0F));
    const __m512i high = _mm512_and_si512(_mm512_srli_epi16(bytes, 4), _mm512_set1_epi8(0x0F));
    const __m512i nibbles = _mm512_mask_blend_epi8(0x5555555555555555ULL, low, high);
    const __mmask64 badDigits = _mm512_mask_cmpgt_epu8_mask(digitLanes, nibbles, _mm512_set1_epi8(9));
    // The sign nibble's bits in the code's sign sets, by one look-up of 16.
    const __m512i signBits = _mm512_shuffle_epi8(signTable, nibbles);
    const __mmask64 regularSign = _mm512_mask_test_epi8_mask(signLanes, signBits, _mm512_set1_epi8(SignRegular));
    const __mmask64 negative = _mm512_mask_test_epi8_mask(signLanes, signBits, _mm512_set1_epi8(SignMinus));
    const __m512i chars = _mm512_or_si512(nibbles, _mm512_set1_epi8(0x30));
    StoreGroups<Groups>(out, outStride, GroupedTextOf(text, chars, negative, digits), wide, text.OutLanes);
    FlagGroups<Groups>(careful, badDigits | (signLanes & ~regularSign));
  });
  if (done < batch.Count) PackedStringGroups<1>(segment, RestOf(batch, done));
}

QORV_AVX512 void PackedStringLoop(const TSegment& segment, const TRecordBatch& batch) {
  const int length = segment.InLength;
  if (length > LongestVectorPacked || !WideReads(batch)) return PlainLoops.Run(segment, batch);
  switch (GroupsFor(2 * length - 1, segment.OutLength)) {
    case 4: return PackedStringGroups<4>(segment, batch);
    case 2: return PackedStringGroups<2>(segment, batch);
    default: return PackedStringGroups<1>(segment, batch);
  }
}

// "zone": the digits stay in their lanes; the last one moves into zone 7 when negative.
QORV_AVX512 void PackedZoneLoop(const TSegment& segment, const TRecordBatch& batch) {
  const int length = segment.InLength;
  if (length > LongestVectorPacked || !WideReads(batch)) return PlainLoops.Run(segment, batch);
  const __m512i doubled = DoubledBytes();
  const __mmask64 digitLanes = FirstLanes(static_cast<std::size_t>(2 * length - 1));
  const __mmask64 lastDigit = 1ULL << (2 * length - 2);
  const __mmask64 outLanes = FirstLanes(static_cast<std::size_t>(segment.OutLength));
  const bool wide = WideStores(segment);
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  std::uint8_t* const careful = batch.Careful;
  const TPackedSignSet signs = PackedSignSetOf(segment.PackedSigns);
  for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride) {
    const unsigned sign = in[length - 1] & 0x0F;
    const TPackedLanes lanes = SpreadNibbles(in, doubled, digitLanes);
    const __m512i chars = _mm512_or_si512(lanes.Nibbles, _mm512_set1_epi8(0x30));
    const __mmask64 negative = HoldsSign(signs.Minus, sign) ? lastDigit : 0;
    StoreField(out, _mm512_mask_add_epi8(chars, negative, chars, _mm512_set1_epi8(0x40)), wide,
               outLanes);
    careful[r] |= (lanes.Bad != 0) | !HoldsSign(signs.Regular, sign);
  }
}

QORV_AVX512 void PackedPackedLoop(const TSegment& segment, const TRecordBatch& batch) {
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
    MapBytes(in, length, out, wide, [](__m512i v) QORV_AVX512 { return v; });
    out[length - 1] = static_cast<std::uint8_t>((last & 0xF0) | (HoldsSign(signs.Minus, sign) ? 7 : 3));
    careful[r] |= !HoldsSign(signs.Regular, sign);
  }
}

// Zoned fields of up to 62 bytes: the low nibbles as digits (a blank's gives "0"), every byte but
// the last checked for F0 to F9 or a blank in two compares, the last byte's zone read as the sign.
constexpr int LongestVectorZoned = 62;

template <int Groups>
QORV_AVX512 void ZonedGroups(const TSegment& segment, const TRecordBatch& batch) {
  constexpr int W = 64 / Groups;
  const int length = segment.InLength;
  const TGroupedText<Groups> text = GroupedText<Groups>(length, segment.Decimals, segment.OutLength);
  const __mmask64 leading = EveryGroup(FirstLanes(length - 1), W);
  const __mmask64 lastLanes = EveryGroup(1ULL << (length - 1), W);
  const bool wide = segment.OutRoom >= W;
  const std::size_t inStride = batch.InStride, outStride = batch.OutStride;
  const std::size_t done = ForEachGroup<Groups>(segment, batch, [&](const std::uint8_t* in, std::uint8_t* out,
                                                                   std::uint8_t* careful) QORV_AVX512 {
    const __m512i bytes = LoadGroups<Groups>(in, inStride);
    const __m512i chars =
        _mm512_or_si512(_mm512_and_si512(bytes, _mm512_set1_epi8(0x0F)), _mm512_set1_epi8(0x30));
    const __mmask64 digits = _mm512_cmple_epu8_mask(
        _mm512_sub_epi8(bytes, _mm512_set1_epi8(static_cast<char>(0xF0))), _mm512_set1_epi8(9));
    const __mmask64 blanks = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(EbcdicBlank));
    // The last byte: a sign zone A to F over a digit; B and D negative.
    const __mmask64 regularLast =
        _mm512_mask_cmpge_epu8_mask(lastLanes, bytes, _mm512_set1_epi8(static_cast<char>(0xA0))) &
        _mm512_cmple_epu8_mask(chars, _mm512_set1_epi8(0x39));
    const __m512i zones = _mm512_and_si512(bytes, _mm512_set1_epi8(static_cast<char>(0xF0)));
    const __mmask64 negative =
        _mm512_mask_cmpeq_epi8_mask(lastLanes, zones, _mm512_set1_epi8(static_cast<char>(0xB0))) |
        _mm512_mask_cmpeq_epi8_mask(lastLanes, zones, _mm512_set1_epi8(static_cast<char>(0xD0)));
    StoreGroups<Groups>(out, outStride, GroupedTextOf(text, chars, negative, length - 1), wide, text.OutLanes);
    FlagGroups<Groups>(careful, (leading & ~(digits | blanks)) | (lastLanes & ~regularLast));
  });
  if (done < batch.Count) ZonedGroups<1>(segment, RestOf(batch, done));
}

QORV_AVX512 void ZonedLoop(const TSegment& segment, const TRecordBatch& batch) {
  const int length = segment.InLength;
  if (length > LongestVectorZoned || !WideReads(batch)) return PlainLoops.Run(segment, batch);
  switch (GroupsFor(length, segment.OutLength)) {
    case 4: return ZonedGroups<4>(segment, batch);
    case 2: return ZonedGroups<2>(segment, batch);
    default: return ZonedGroups<1>(segment, batch);
  }
}

}  // namespace qorv::avx512

#endif
