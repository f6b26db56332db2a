// SPDX-License-Identifier: Apache-2.0
// The text loops of the AVX-512 level: bytes copied or put through a table of 256 by permutes, and
// JIS kanji pairs into Shift_JIS or EUC.

#include "kernels/avx512/Avx512Target.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace qorv::avx512 {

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

}  // namespace qorv::avx512

#endif
