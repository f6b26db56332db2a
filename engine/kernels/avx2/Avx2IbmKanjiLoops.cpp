// SPDX-License-Identifier: Apache-2.0
// The AVX2 loop of "ibmk" fields: sixteen host pairs a register, each looked up in the 64K table
// of its target by a gather, a pair without a code flagging its record for the careful path.

#include "kernels/SegmentLoops.h"

#include "fields/IbmHostFields.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace qorv {
namespace {

#define QORV_AVX2 __attribute__((target("avx2")))

// Sixteen pairs from `in` into `out`; false if some pair has no code (its substitute written).
QORV_AVX2 inline bool ConvertSixteenPairs(const std::uint8_t* in, std::uint8_t* out,
                                          const TIbmKanjiTable& table, __m256i substitute) {
  // The pairs are big-endian: swapped, each 16-bit lane holds lead * 256 + trail, its index.
  const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
                                        1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  const __m256i indexes =
      _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), swap);
  // A gather reads four bytes at twice the index: the last index, FFFF (no pair), is read as FFFE
  // (no pair either), so that no read passes the table's end.
  const __m256i last = _mm256_set1_epi32(0xFFFE);
  const __m256i low = _mm256_min_epu32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(indexes)), last);
  const __m256i high = _mm256_min_epu32(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(indexes, 1)), last);
  const auto* base = reinterpret_cast<const int*>(table.data());
  const __m256i entry = _mm256_set1_epi32(0xFFFF);
  const __m256i codesLow = _mm256_and_si256(_mm256_i32gather_epi32(base, low, 2), entry);
  const __m256i codesHigh = _mm256_and_si256(_mm256_i32gather_epi32(base, high, 2), entry);
  const __m256i codes = _mm256_permute4x64_epi64(_mm256_packus_epi32(codesLow, codesHigh), 0xD8);
  const __m256i missing = _mm256_cmpeq_epi16(codes, _mm256_setzero_si256());
  const __m256i written = _mm256_blendv_epi8(codes, substitute, missing);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_shuffle_epi8(written, swap));
  return _mm256_testz_si256(missing, missing) != 0;
}

}  // namespace

QORV_AVX2 void avx2::IbmKanjiLoop(const TSegment& segment, const TRecordBatch& batch) {
  const TIbmKanjiTable& table = *segment.IbmTable;
  const __m256i substitute = _mm256_set1_epi16(static_cast<short>(segment.Substitute));
  const int length = segment.InLength;
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  for (std::size_t r = 0; r < batch.Count; ++r, in += batch.InStride, out += batch.OutStride) {
    bool clean = true;
    int i = 0;
    for (; i + 32 <= length; i += 32) clean &= ConvertSixteenPairs(in + i, out + i, table, substitute);
    clean &= ConvertIbmKanjiField(in + i, length - i, out + i, table, segment.Substitute, nullptr);
    batch.Careful[r] |= !clean;
  }
}

}  // namespace qorv

#else
namespace qorv {
void avx2::IbmKanjiLoop(const TSegment& segment, const TRecordBatch& batch) {
  plain::IbmKanjiLoop(segment, batch);
}
}  // namespace qorv
#endif
