// The AVX-512 loops (with the byte permutes of VBMI): 64 bytes per register, any byte of it
// moved anywhere in one instruction, and stores under a byte mask where a segment ends close to
// the end of its output record.

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>
#include <cstring>

#include "kernels/avx512/Avx512Target.h"
#include "kernels/NumberFields.h"

namespace qorv {
namespace {

constexpr int Width = 64;

// A mask of the first `count` lanes (all 64 from 64 on).
constexpr std::uint64_t FirstLanes(std::size_t count) { return count >= 64 ? ~0ULL : (1ULL << count) - 1; }

// Whether a loop may read a whole register from any record's segment and store one into it.
inline bool WideReads(const TRecordBatch& batch) { return batch.InPad >= Width; }
inline bool WideStores(const TSegment& segment) { return segment.OutRoom >= Width; }

// Runs `lanes(v)` over `length` bytes from `in` into `out`: whole registers, then the last one
// over the last 64 bytes (overlapping what is done) or, for a shorter segment, one register under
// a mask, or a whole one where the batch has room to read and the record room to store it.
template <typename TLanes>
QORV_AVX512 inline void MapBytes(const std::uint8_t* in, std::size_t length, std::uint8_t* out,
                                 bool wide, TLanes lanes) {
  std::size_t i = 0;
  for (; i + Width <= length; i += Width)
    _mm512_storeu_si512(out + i, lanes(_mm512_loadu_si512(in + i)));
  if (i == length) return;
  if (length >= Width) {
    const std::size_t last = length - Width;
    _mm512_storeu_si512(out + last, lanes(_mm512_loadu_si512(in + last)));
  } else if (wide) {
    _mm512_storeu_si512(out, lanes(_mm512_loadu_si512(in)));
  } else {
    const __mmask64 tail = FirstLanes(length);
    _mm512_mask_storeu_epi8(out, tail, lanes(_mm512_maskz_loadu_epi8(tail, in)));
  }
}

template <int Groups, typename TLanes>
QORV_AVX512 void MapGroups(const TSegment& segment, const TRecordBatch& batch, std::size_t length,
                           TLanes lanes);

template <typename TLanes>
QORV_AVX512 inline void MapSegment(const TSegment& segment, const TRecordBatch& batch,
                                   std::size_t length, TLanes lanes) {
  // A short field goes two or four records to a register.
  if (WideReads(batch) && length <= 16) return MapGroups<4>(segment, batch, length, lanes);
  if (WideReads(batch) && length <= 32) return MapGroups<2>(segment, batch, length, lanes);
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  const bool wide = WideReads(batch) && WideStores(segment);
  for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride)
    MapBytes(in, length, out, wide, lanes);
}

QORV_AVX512 void CopyLoop(const TSegment& segment, const TRecordBatch& batch) {
  MapSegment(segment, batch, static_cast<std::size_t>(segment.InLength), [](__m512i v) QORV_AVX512 { return v; });
}

// A short range costs less through the table byte by byte than a register load and store that
// each cross cache lines.
constexpr int ShortestVectorTranslate = 8;

QORV_AVX512 void TranslateLoop(const TSegment& segment, const TRecordBatch& batch) {
  if (segment.InLength < ShortestVectorTranslate) return PlainLoops.Run(segment, batch);
  const avx512::TTable table = avx512::LoadTable(segment.Table->data());
  MapSegment(segment, batch, static_cast<std::size_t>(segment.InLength), [&](__m512i v) QORV_AVX512 {
    return avx512::LookUp(table, v, _mm512_movepi8_mask(v));
  });
}

// 32 pairs at a time in 16-bit lanes (first byte low, second byte high), the arithmetic of
// JisToSjis: lead offset 0x70, or 0xB0 from row 0x5F; trail offset 0x7E for an even row, else
// 0x1F, or 0x20 from cell 0x60.
QORV_AVX512 inline __m512i JisToSjisLanes(__m512i pairs) {
  const __m512i byteMask = _mm512_set1_epi16(0xFF);
  const __m512i j1 = _mm512_and_si512(pairs, byteMask);
  const __m512i j2 = _mm512_srli_epi16(pairs, 8);
  __m512i first = _mm512_add_epi16(_mm512_srli_epi16(_mm512_add_epi16(j1, _mm512_set1_epi16(1)), 1),
                                   _mm512_set1_epi16(0x70));
  first = _mm512_mask_add_epi16(first, _mm512_cmpge_epu16_mask(j1, _mm512_set1_epi16(0x5F)), first,
                                _mm512_set1_epi16(0x40));
  const __mmask32 odd = _mm512_test_epi16_mask(j1, _mm512_set1_epi16(1));
  const __mmask32 highCell = _mm512_cmpge_epu16_mask(j2, _mm512_set1_epi16(0x60));
  __m512i trail = _mm512_mask_mov_epi16(_mm512_set1_epi16(0x7E), odd, _mm512_set1_epi16(0x1F));
  trail = _mm512_mask_add_epi16(trail, odd & highCell, trail, _mm512_set1_epi16(1));
  const __m512i second = _mm512_add_epi16(j2, trail);
  return _mm512_or_si512(_mm512_and_si512(first, byteMask), _mm512_slli_epi16(second, 8));
}

// Pairs never straddle a register: every start above is even. An odd last byte (refused by the
// checks) is copied as it is.
QORV_AVX512 void KanjiToSjisLoop(const TSegment& segment, const TRecordBatch& batch) {
  const __m512i mask = _mm512_set1_epi8(static_cast<char>(segment.InputMask));
  const std::size_t pairBytes = static_cast<std::size_t>(segment.InLength) & ~std::size_t{1};
  MapSegment(segment, batch, pairBytes,
             [&](__m512i v) QORV_AVX512 { return JisToSjisLanes(_mm512_and_si512(v, mask)); });
  if (segment.InLength % 2 != 0) {
    for (std::size_t r = 0; r < batch.Count; ++r)
      batch.Out[r * batch.OutStride + segment.OutOffset + pairBytes] =
          batch.In[r * batch.InStride + segment.InOffset + pairBytes];
  }
}

QORV_AVX512 void KanjiToEucLoop(const TSegment& segment, const TRecordBatch& batch) {
  const __m512i mask = _mm512_set1_epi8(static_cast<char>(segment.InputMask));
  const __m512i high = _mm512_set1_epi8(static_cast<char>(0x80));
  const std::size_t pairBytes = static_cast<std::size_t>(segment.InLength) & ~std::size_t{1};
  MapSegment(segment, batch, pairBytes,
             [&](__m512i v) QORV_AVX512 { return _mm512_xor_si512(_mm512_and_si512(v, mask), high); });
  if (segment.InLength % 2 != 0) {
    for (std::size_t r = 0; r < batch.Count; ++r)
      batch.Out[r * batch.OutStride + segment.OutOffset + pairBytes] =
          batch.In[r * batch.InStride + segment.InOffset + pairBytes];
  }
}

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

QORV_AVX512 inline void StoreField(std::uint8_t* out, __m512i v, bool wide, __mmask64 lanes) {
  if (wide) {
    _mm512_storeu_si512(out, v);
  } else {
    _mm512_mask_storeu_epi8(out, lanes, v);
  }
}

// Short fields, several records to a register: `Groups` records of a segment side by side, each
// in its own W = 64 / Groups lanes, so that one compare, one blend and one permute serve them all;
// a field takes the fewest lanes it fits (with its sign character and point in the last two
// lanes of its group), a code of a few digits four to a register.
template <int Groups>
struct TGroupedText {
  static constexpr int W = 64 / Groups;
  __m512i Order;     // each group's text from its own lanes: sign character, digits, point
  __m512i Extras;    // "0" in the sign lane and the point in the point lane of every group
  __mmask64 ExtraLanes;
  __mmask64 OutLanes;  // the first OutLength lanes of a group, for a store under a mask
};

// The same bits in every group of W lanes.
constexpr std::uint64_t EveryGroup(std::uint64_t bits, int w) {
  std::uint64_t all = 0;
  for (int g = 0; g < 64; g += w) all |= bits << g;
  return all;
}

template <int Groups>
QORV_AVX512 inline TGroupedText<Groups> GroupedText(int digits, int decimals, int outLength) {
  constexpr int W = TGroupedText<Groups>::W;
  const int sign = W - 2, pointLane = W - 1;
  const int point = PointPosition(1 + digits, decimals, digits);
  alignas(64) std::uint8_t order[64] = {};
  alignas(64) std::uint8_t extras[64] = {};
  for (int g = 0; g < Groups; ++g) {
    std::uint8_t* shape = order + g * W;
    int j = 0;
    shape[j++] = static_cast<std::uint8_t>(g * W + sign);
    for (int digit = 0; digit < digits; ++digit) {
      if (j == point) shape[j++] = static_cast<std::uint8_t>(g * W + pointLane);
      shape[j++] = static_cast<std::uint8_t>(g * W + digit);
    }
    extras[g * W + sign] = 0x30;
    extras[g * W + pointLane] = 0x2E;
  }
  return {_mm512_load_si512(order), _mm512_load_si512(extras), EveryGroup(3ULL << sign, W),
          FirstLanes(outLength)};
}

template <int Groups>
QORV_AVX512 inline __m512i LoadGroups(const std::uint8_t* in, std::size_t stride) {
  if constexpr (Groups == 1) {
    return _mm512_loadu_si512(in);
  } else if constexpr (Groups == 2) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    return _mm512_inserti64x4(_mm512_castsi256_si512(first),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + stride)), 1);
  } else {
    const auto part = [&](int g) QORV_AVX512 {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + static_cast<std::size_t>(g) * stride));
    };
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(part(0)), part(1), 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(part(2)), part(3), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
  }
}

template <int Groups>
QORV_AVX512 inline void StoreGroups(std::uint8_t* out, std::size_t stride, __m512i v, bool wide,
                                    __mmask64 lanes) {
  if constexpr (Groups == 1) {
    StoreField(out, v, wide, lanes);
  } else if constexpr (Groups == 2) {
    const __m256i parts[2] = {_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1)};
    for (int g = 0; g < 2; ++g) {
      auto* at = reinterpret_cast<__m256i*>(out + static_cast<std::size_t>(g) * stride);
      if (wide) _mm256_storeu_si256(at, parts[g]);
      else _mm256_mask_storeu_epi8(at, static_cast<__mmask32>(lanes), parts[g]);
    }
  } else {
    const __m128i parts[4] = {_mm512_castsi512_si128(v), _mm512_extracti32x4_epi32(v, 1),
                              _mm512_extracti32x4_epi32(v, 2), _mm512_extracti32x4_epi32(v, 3)};
    for (int g = 0; g < 4; ++g) {
      auto* at = reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(g) * stride);
      if (wide) _mm_storeu_si128(at, parts[g]);
      else _mm_mask_storeu_epi8(at, static_cast<__mmask16>(lanes), parts[g]);
    }
  }
}

// The text of the fields of one register: their characters, the extras in their lanes, the
// negative sign where the field's sign lane (`signFrom` in each group) says so, put in order.
template <int Groups>
QORV_AVX512 inline __m512i GroupedTextOf(const TGroupedText<Groups>& text, __m512i chars,
                                         __mmask64 negative, int signFrom) {
  const __m512i withExtras = _mm512_mask_blend_epi8(text.ExtraLanes, chars, text.Extras);
  const __mmask64 minus = _cvtu64_mask64(_cvtmask64_u64(negative) << (TGroupedText<Groups>::W - 2 - signFrom));
  return _mm512_permutexvar_epi8(text.Order,
                                 _mm512_mask_mov_epi8(withExtras, minus, _mm512_set1_epi8(0x2D)));
}

// Flags each record of a register whose group holds a fault.
template <int Groups>
QORV_AVX512 inline void FlagGroups(std::uint8_t* careful, __mmask64 bad) {
  const std::uint64_t bits = _cvtmask64_u64(bad);
  if (bits == 0) return;
  constexpr int W = 64 / Groups;
  for (int g = 0; g < Groups; ++g) careful[g] |= ((bits >> (g * W)) & FirstLanes(W)) != 0;
}

// Runs `body(in, out, careful)` on the records of a batch `Groups` at a time from the first, and
// returns how many it did; the rest are fewer than a register's worth.
template <int Groups, typename TBody>
QORV_AVX512 inline std::size_t ForEachGroup(const TSegment& segment, const TRecordBatch& batch, TBody body) {
  const std::size_t whole = batch.Count - batch.Count % Groups;
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  for (std::size_t r = 0; r < whole; r += Groups)
    body(in + r * batch.InStride, out + r * batch.OutStride, batch.Careful + r);
  return whole;
}

// The records of a batch from `first` on, as a batch of their own.
inline TRecordBatch RestOf(const TRecordBatch& batch, std::size_t first) {
  TRecordBatch rest = batch;
  rest.In += first * batch.InStride;
  rest.Out += first * batch.OutStride;
  rest.Careful += first;
  rest.Count -= first;
  return rest;
}

template <int Groups, typename TLanes>
QORV_AVX512 void MapGroups(const TSegment& segment, const TRecordBatch& batch, std::size_t length,
                           TLanes lanes) {
  constexpr int W = 64 / Groups;
  const bool wide = segment.OutRoom >= W;
  const __mmask64 outLanes = FirstLanes(length);
  const std::size_t inStride = batch.InStride, outStride = batch.OutStride;
  const std::size_t done = ForEachGroup<Groups>(segment, batch, [&](const std::uint8_t* in, std::uint8_t* out,
                                                                   std::uint8_t*) QORV_AVX512 {
    StoreGroups<Groups>(out, outStride, lanes(LoadGroups<Groups>(in, inStride)), wide, outLanes);
  });
  const std::uint8_t* in = batch.In + segment.InOffset + done * inStride;
  std::uint8_t* out = batch.Out + segment.OutOffset + done * outStride;
  for (std::size_t r = done; r < batch.Count; ++r, in += inStride, out += outStride)
    MapBytes(in, length, out, WideStores(segment), lanes);
}

// The most records to a register that a field fits: `lanes` of input and sign-and-point room,
// and `outLength` bytes of text, in a group.
inline int GroupsFor(int lanes, int outLength) {
  for (int groups = 4; groups > 1; groups /= 2)
    if (lanes <= 64 / groups - 2 && outLength <= 64 / groups) return groups;
  return 1;
}

// Per sign nibble of a packed code: whether the code takes it without a message, and whether it
// is minus; the same 16 bytes in every 128-bit lane, for a byte shuffle by the nibble.
constexpr std::uint8_t SignRegular = 0x01, SignMinus = 0x02;

QORV_AVX512 inline __m512i SignTable(TPackedSigns code) {
  const TPackedSignSet signs = PackedSignSetOf(code);
  alignas(16) std::uint8_t bits[16];
  for (unsigned nibble = 0; nibble < 16; ++nibble)
    bits[nibble] = static_cast<std::uint8_t>((HoldsSign(signs.Regular, nibble) ? SignRegular : 0) |
                                             (HoldsSign(signs.Minus, nibble) ? SignMinus : 0));
  return _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(bits)));
}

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

// Binary fields of two or three words of digits, eight records at a time in the 64-bit lanes of a
// register: the fields read with eight plain loads (cheaper than a gather), their bytes reversed,
// the sign spread by an arithmetic shift; the magnitudes divided by 10^16 and 10^8 through doubles
// (exact to one, then corrected by a multiplication); each group of eight digits made by
// multiplications and shifts in the narrowest lanes; then each record's text taken from the word
// registers by one permute with an index moved on per record.

// The 8 ASCII digits of x < 10^8 in each lane, most significant first in memory order: split
// 4 + 4 into 32-bit halves, each 2 + 2 into 16-bit quarters, each 1 + 1 into bytes, every
// multiplication in the narrowest lanes that hold its product.
QORV_AVX512 inline __m512i EightDigitLanes(__m512i x) {
  // x / 10^4 by multiplying by 2^40 / 10^4 rounded up: exact below 2^32.
  const __m512i high = _mm512_srli_epi64(_mm512_mul_epu32(x, _mm512_set1_epi64(109951163)), 40);
  const __m512i low = _mm512_sub_epi64(x, _mm512_mul_epu32(high, _mm512_set1_epi64(10000)));
  __m512i lanes = _mm512_or_si512(high, _mm512_slli_epi64(low, 32));
  // Below 10^4 in each 32-bit half: / 100 as * 10486 >> 20.
  const __m512i hundreds = _mm512_srli_epi32(_mm512_mullo_epi32(lanes, _mm512_set1_epi32(10486)), 20);
  lanes = _mm512_or_si512(
      hundreds, _mm512_slli_epi32(_mm512_sub_epi32(lanes, _mm512_mullo_epi32(hundreds, _mm512_set1_epi32(100))), 16));
  // Below 100 in each 16-bit quarter: / 10 as * 103 >> 10.
  const __m512i tens = _mm512_srli_epi16(_mm512_mullo_epi16(lanes, _mm512_set1_epi16(103)), 10);
  lanes = _mm512_or_si512(
      tens, _mm512_slli_epi16(_mm512_sub_epi16(lanes, _mm512_mullo_epi16(tens, _mm512_set1_epi16(10))), 8));
  return _mm512_or_si512(lanes, _mm512_set1_epi64(0x3030303030303030LL));
}

// value / divisor and value % divisor in each lane, for a quotient below 2^52: the quotient of the
// doubles is off by at most one either way.
QORV_AVX512 inline void DivideLanes(__m512i value, std::uint64_t divisor, __m512i& quotient,
                                    __m512i& remainder) {
  const __m512i d = _mm512_set1_epi64(static_cast<long long>(divisor));
  __m512i q = _mm512_cvttpd_epu64(
      _mm512_mul_pd(_mm512_cvtepu64_pd(value), _mm512_set1_pd(1.0 / static_cast<double>(divisor))));
  __m512i product = _mm512_mullo_epi64(q, d);
  const __mmask8 over = _mm512_cmpgt_epu64_mask(product, value);
  q = _mm512_mask_sub_epi64(q, over, q, _mm512_set1_epi64(1));
  product = _mm512_mask_sub_epi64(product, over, product, d);
  __m512i r = _mm512_sub_epi64(value, product);
  const __mmask8 under = _mm512_cmpge_epu64_mask(r, d);
  quotient = _mm512_mask_add_epi64(q, under, q, _mm512_set1_epi64(1));
  remainder = _mm512_mask_sub_epi64(r, under, r, d);
}

// The 8-byte words at `base` and every `stride` bytes after it, for `lanes` records: plain loads
// put together cost less than a gather on the processors that have both.
QORV_AVX512 inline __m512i GatherFields(const std::uint8_t* base, std::size_t stride, std::size_t lanes,
                                        __mmask8 present, __m512i fieldOffsets) {
  if (lanes < 8)
    return _mm512_mask_i64gather_epi64(_mm512_setzero_si512(), present, fieldOffsets, base, 1);
  const auto word = [&](std::size_t i) {
    long long v;
    std::memcpy(&v, base + i * stride, 8);
    return v;
  };
  const __m128i w01 = _mm_insert_epi64(_mm_cvtsi64_si128(word(0)), word(1), 1);
  const __m128i w23 = _mm_insert_epi64(_mm_cvtsi64_si128(word(2)), word(3), 1);
  const __m128i w45 = _mm_insert_epi64(_mm_cvtsi64_si128(word(4)), word(5), 1);
  const __m128i w67 = _mm_insert_epi64(_mm_cvtsi64_si128(word(6)), word(7), 1);
  const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(w01), w23, 1);
  const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(w45), w67, 1);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The text of lane 0's field, straight from the registers of digit words: output byte j takes
// digit character c of the field's 8 Words characters, from the first register (or the first of
// two) at 8 (lane) + c, or from the second at 64 + 8 (lane) + c - 8; with three words the first
// (the top, at most four digits) comes from its own register in `TopLanes`. The sign character and
// the point are blended in after.
struct TBinaryText {
  __m512i Order;
  __m512i TopOrder;
  __mmask64 TopLanes;
  __mmask64 ExtraLanes;
  __m512i Extras[2];  // positive, negative
};

QORV_AVX512 inline TBinaryText BinaryText(bool sign, int words, int digits, int decimals) {
  const int width = (sign ? 1 : 0) + digits;
  const int point = PointPosition(width, decimals, digits);
  alignas(64) std::uint8_t order[64] = {};
  alignas(64) std::uint8_t topOrder[64] = {};
  alignas(64) std::uint8_t extras[2][64] = {};
  std::uint64_t top = 0, extraLanes = 0;
  int j = 0;
  if (sign) {
    extras[0][j] = 0x30;
    extras[1][j] = 0x2D;
    extraLanes |= 1ULL << j++;
  }
  const int firstChar = 8 * words - digits;
  const int split = words == 3 ? 8 : 0;  // characters before this come from the top register
  for (int digit = 0; digit < digits; ++digit) {
    if (j == point) {
      extras[0][j] = extras[1][j] = 0x2E;
      extraLanes |= 1ULL << j++;
    }
    const int c = firstChar + digit - split;
    if (c < 0) {
      topOrder[j] = static_cast<std::uint8_t>(c + 8);
      top |= 1ULL << j;
    } else {
      order[j] = static_cast<std::uint8_t>(c < 8 ? c : 64 + c - 8);
    }
    ++j;
  }
  return {_mm512_load_si512(order), _mm512_load_si512(topOrder), top, extraLanes,
          {_mm512_load_si512(extras[0]), _mm512_load_si512(extras[1])}};
}

template <int Words, bool Signed>
QORV_AVX512 void BinaryWordsLoop(const TSegment& segment, const TRecordBatch& batch, int digits) {
  static_assert(Words == 2 || Words == 3, "one word of digits goes through the AVX2 loop");
  const TBinaryText text = BinaryText(Signed, Words, digits, segment.Decimals);
  const __mmask64 outLanes = FirstLanes(static_cast<std::size_t>(segment.OutLength));
  const bool wide = WideStores(segment);
  // The text is at most 22 bytes: a store of 16 or 32 crosses fewer cache lines than one of 64.
  const bool store16 = segment.OutLength <= 16 && segment.OutRoom >= 16;
  const bool store32 = !store16 && segment.OutRoom >= 32;
  const auto inStride = static_cast<long long>(batch.InStride);
  const std::size_t outStride = batch.OutStride;
  const __m512i fieldOffsets = _mm512_mullo_epi64(_mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0), _mm512_set1_epi64(inStride));
  const __m512i reverse = _mm512_set4_epi32(0x08090A0B, 0x0C0D0E0F, 0x00010203, 0x04050607);
  const __m128i unused = _mm_cvtsi32_si128(64 - 8 * segment.InLength);
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  for (std::size_t r = 0; r < batch.Count; r += 8) {
    const std::size_t lanes = std::min<std::size_t>(8, batch.Count - r);
    const __mmask8 present = static_cast<__mmask8>((1u << lanes) - 1);
    const std::uint8_t* base = in + r * batch.InStride;
    const __m512i raw = _mm512_shuffle_epi8(GatherFields(base, batch.InStride, lanes, present, fieldOffsets), reverse);
    __m512i magnitude;
    __mmask8 negative = 0;
    if constexpr (Signed) {
      const __m512i value = _mm512_sra_epi64(raw, unused);
      negative = _mm512_cmplt_epi64_mask(value, _mm512_setzero_si512());
      magnitude = _mm512_mask_sub_epi64(value, negative, _mm512_setzero_si512(), value);
    } else {
      magnitude = _mm512_srl_epi64(raw, unused);
    }
    __m512i words[3];
    if constexpr (Words == 2) {
      __m512i high, low;
      DivideLanes(magnitude, 100000000, high, low);
      words[0] = EightDigitLanes(high);
      words[1] = EightDigitLanes(low);
    } else {
      __m512i top, rest, high, low;
      DivideLanes(magnitude, 10000000000000000ULL, top, rest);
      DivideLanes(rest, 100000000, high, low);
      words[0] = EightDigitLanes(top);
      words[1] = EightDigitLanes(high);
      words[2] = EightDigitLanes(low);
    }
    // Lane l's words lie 8 l bytes on from lane 0's: one index register per record, moved on.
    __m512i order = text.Order;
    __m512i topOrder = text.TopOrder;
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      __m512i chars;
      if constexpr (Words == 2) {
        chars = _mm512_permutex2var_epi8(words[0], order, words[1]);
      } else {
        chars = _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(words[1], order, words[2]),
                                             text.TopLanes, topOrder, words[0]);
      }
      chars = _mm512_mask_blend_epi8(text.ExtraLanes, chars, text.Extras[(negative >> lane) & 1]);
      std::uint8_t* const at = out + (r + lane) * outStride;
      if (store16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm512_castsi512_si128(chars));
      } else if (store32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm512_castsi512_si256(chars));
      } else {
        StoreField(at, chars, wide, outLanes);
      }
      order = _mm512_add_epi8(order, _mm512_set1_epi8(8));
      topOrder = _mm512_add_epi8(topOrder, _mm512_set1_epi8(8));
    }
  }
}

template <bool Signed>
QORV_AVX512 void BinaryLoopOf(const TSegment& segment, const TRecordBatch& batch) {
  if (!WideReads(batch)) {
    return Signed ? plain::BinaryLoop(segment, batch) : plain::UnsignedBinaryLoop(segment, batch);
  }
  const int digits = BinaryDigitCount(segment.InLength, Signed);
  switch (DigitWordCount(digits)) {
    // One word of digits (fields of up to three bytes): the AVX2 loop, two records to a register
    // and a 16-byte store each, does them in two thirds of the time of eight lanes here.
    case 1: return Avx2Loops.Run(segment, batch);
    case 2: return BinaryWordsLoop<2, Signed>(segment, batch, digits);
    default: return BinaryWordsLoop<3, Signed>(segment, batch, digits);
  }
}

QORV_AVX512 void BinaryLoop(const TSegment& segment, const TRecordBatch& batch) {
  BinaryLoopOf<true>(segment, batch);
}

QORV_AVX512 void UnsignedBinaryLoop(const TSegment& segment, const TRecordBatch& batch) {
  BinaryLoopOf<false>(segment, batch);
}

}  // namespace

const TSegmentLoops Avx512Loops = {{
    CopyLoop,
    TranslateLoop,
    KanjiToSjisLoop,
    KanjiToEucLoop,
    PackedStringLoop,
    PackedZoneLoop,
    PackedPackedLoop,
    plain::LineEndLoop,
    ZonedLoop,
    BinaryLoop,
    UnsignedBinaryLoop,
    avx2::IbmKanjiLoop,
    avx512::IbmMixedLoop,
}};

}  // namespace qorv

#else
namespace qorv {
const TSegmentLoops Avx512Loops = PlainLoops;
}  // namespace qorv
#endif
