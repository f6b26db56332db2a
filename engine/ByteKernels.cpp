// Plain and vector loops of the character ranges. The vector loops need AVX-512 with byte
// permutes (VBMI); other processors take the plain loops.

#include "ByteKernels.h"

#include <cstring>

#include "KanjiPair.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QORV_VECTOR_KERNELS 1
#endif

namespace qorv {

void TranslateBytesPlain(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                         const TDirectTable& table) {
  for (std::size_t i = 0; i < count; ++i) out[i] = table[in[i]];
}

void JisToSjisBytesPlain(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                         std::uint8_t inputMask) {
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    const TKanjiPair pair = JisToSjis(in[i] & inputMask, in[i + 1] & inputMask);
    out[i] = pair.First;
    out[i + 1] = pair.Second;
  }
}

#ifdef QORV_VECTOR_KERNELS
namespace {

#define QORV_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

// The vector helpers below never cross the boundary of this file.
#pragma GCC diagnostic ignored "-Wpsabi"

// 64 bytes at a time: two two-register permutes cover the 256 entries, bit 7 picks between them.
QORV_VBMI inline __m512i TranslateLanes(__m512i v, __m512i t0, __m512i t1, __m512i t2, __m512i t3) {
  const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
  const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// A range of 64 bytes or more ends with one more vector over its last 64 bytes, overlapping what
// is done; a shorter range is read and written under a mask. Nothing outside the range is touched.
QORV_VBMI inline void TranslateRange(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                     __m512i t0, __m512i t1, __m512i t2, __m512i t3) {
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64)
    _mm512_storeu_si512(out + i, TranslateLanes(_mm512_loadu_si512(in + i), t0, t1, t2, t3));
  if (i < count && count >= 64) {
    const std::size_t last = count - 64;
    _mm512_storeu_si512(out + last, TranslateLanes(_mm512_loadu_si512(in + last), t0, t1, t2, t3));
  } else if (i < count) {
    const __mmask64 tail = _bzhi_u64(~0ULL, static_cast<unsigned>(count - i));
    const __m512i v = _mm512_maskz_loadu_epi8(tail, in + i);
    _mm512_mask_storeu_epi8(out + i, tail, TranslateLanes(v, t0, t1, t2, t3));
  }
}

QORV_VBMI void TranslateRecordsVbmi(const std::uint8_t* in, std::size_t length, std::size_t records,
                                    std::uint8_t* out, std::size_t outStride,
                                    const TDirectTable& table) {
  const __m512i t0 = _mm512_loadu_si512(table.data());
  const __m512i t1 = _mm512_loadu_si512(table.data() + 64);
  const __m512i t2 = _mm512_loadu_si512(table.data() + 128);
  const __m512i t3 = _mm512_loadu_si512(table.data() + 192);
  for (std::size_t r = 0; r < records; ++r)
    TranslateRange(in + r * length, length, out + r * outStride, t0, t1, t2, t3);
}

// 32 pairs at a time in 16-bit lanes (first byte low, second byte high), the same arithmetic as
// JisToSjis: lead offset 0x70, or 0xB0 from row 0x5F; trail offset 0x7E for an even row, else
// 0x1F, or 0x20 from cell 0x60.
QORV_VBMI inline __m512i JisToSjisLanes(__m512i pairs) {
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

QORV_VBMI void JisToSjisBytesVbmi(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                  std::uint8_t inputMask) {
  const __m512i mask = _mm512_set1_epi8(static_cast<char>(inputMask));
  count &= ~std::size_t{1};
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m512i pairs = _mm512_and_si512(_mm512_loadu_si512(in + i), mask);
    _mm512_storeu_si512(out + i, JisToSjisLanes(pairs));
  }
  if (i < count && count >= 64) {
    const std::size_t last = count - 64;  // even, so the lanes still hold whole pairs
    const __m512i pairs = _mm512_and_si512(_mm512_loadu_si512(in + last), mask);
    _mm512_storeu_si512(out + last, JisToSjisLanes(pairs));
  } else if (i < count) {
    const __mmask64 tail = _bzhi_u64(~0ULL, static_cast<unsigned>(count - i));
    const __m512i pairs = _mm512_and_si512(_mm512_maskz_loadu_epi8(tail, in + i), mask);
    _mm512_mask_storeu_epi8(out + i, tail, JisToSjisLanes(pairs));
  }
}

bool DetectVbmi() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
}

const bool UseVbmi = DetectVbmi();

}  // namespace
#else
namespace {
constexpr bool UseVbmi = false;
}  // namespace
#endif

bool VectorKernelsInUse() { return UseVbmi; }

void TranslateRecords(const std::uint8_t* in, std::size_t length, std::size_t records,
                      std::uint8_t* out, std::size_t outStride, const TDirectTable& table) {
#ifdef QORV_VECTOR_KERNELS
  if (UseVbmi) return TranslateRecordsVbmi(in, length, records, out, outStride, table);
#endif
  for (std::size_t r = 0; r < records; ++r)
    TranslateBytesPlain(in + r * length, length, out + r * outStride, table);
}

void TranslateBytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                    const TDirectTable& table) {
  TranslateRecords(in, count, 1, out, count, table);
}

void JisToSjisBytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                    std::uint8_t inputMask) {
#ifdef QORV_VECTOR_KERNELS
  if (UseVbmi) return JisToSjisBytesVbmi(in, count, out, inputMask);
#endif
  JisToSjisBytesPlain(in, count, out, inputMask);
}

}  // namespace qorv
