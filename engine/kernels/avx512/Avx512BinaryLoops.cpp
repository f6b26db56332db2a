// SPDX-License-Identifier: Apache-2.0
// The binary number loops of the AVX-512 level.

#include "kernels/avx512/Avx512Target.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "fields/NumberFields.h"

namespace qorv::avx512 {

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

}  // namespace qorv::avx512

#endif
