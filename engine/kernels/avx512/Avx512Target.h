// What the files of AVX-512 loops share: the instruction sets their functions are compiled for
// (chosen at run time, so the rest of the program needs none of them), and a look-up of 64 bytes
// in a table of 256.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <cstdint>

#define QORV_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,bmi2")))

// The vector helpers never cross the boundary of a file.
#pragma GCC diagnostic ignored "-Wpsabi"
// g++ 12 takes the undefined first operand inside _mm512_permutexvar_epi8 and _mm512_srli_epi16
// for an unset variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace qorv::avx512 {

// A table of 256 bytes in four registers.
struct TTable {
  __m512i Rows[4];
};

QORV_AVX512 inline TTable LoadTable(const std::uint8_t* table) {
  return {{_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64), _mm512_loadu_si512(table + 128),
           _mm512_loadu_si512(table + 192)}};
}

// The table's bytes for the 64 bytes of `v`: two permutes of two registers each cover the 256
// entries, bit 7 (`upper`, the lanes of `v` that have it) picking between them.
QORV_AVX512 inline __m512i LookUp(const TTable& table, __m512i v, __mmask64 upper) {
  return _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(table.Rows[0], v, table.Rows[1]),
                                _mm512_permutex2var_epi8(table.Rows[2], v, table.Rows[3]));
}

}  // namespace qorv::avx512

#endif
