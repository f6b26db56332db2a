// SPDX-License-Identifier: Apache-2.0
// The AVX-512 loop of mixed fields ("ibm930", "ibm939"): 64 bytes of a field in one register (read
// under a mask where the batch has no room to read past the field), their SO and SI found by
// compares into bit masks, the single bytes translated by two permutes and the shift codes made
// spaces by a blend; the pairs then looked up one by one.

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "kernels/IbmMixedSegments.h"
#include "kernels/avx512/Avx512Target.h"

namespace qorv {
namespace {

// With BMI1 besides: g++ works the plan's and-nots out in mask registers without its ANDN.
#define QORV_AVX512_BMI __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,bmi,bmi2")))

}  // namespace

[[gnu::flatten]] QORV_AVX512_BMI void avx512::IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch) {
  const avx512::TTable table = avx512::LoadTable(segment.Table->data());
  const __m512i shiftOut = _mm512_set1_epi8(ShiftOut), shiftIn = _mm512_set1_epi8(ShiftIn);
  const __m512i space = _mm512_set1_epi8(ShiftSpace);
  // A window reads 64 bytes from a byte of the field, so at most 63 past its end.
  const bool wideReads = batch.InPad >= 64;
  RunMixedSegment(segment, batch, [&](const std::uint8_t* in, std::uint8_t* out, int count, int room,
                                      bool doubleBefore, bool more) QORV_AVX512_BMI {
    const std::uint64_t valid = count >= 64 ? ~0ULL : (1ULL << count) - 1;
    const __m512i v = wideReads ? _mm512_loadu_si512(in) : _mm512_maskz_loadu_epi8(valid, in);
    const std::uint64_t so = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(v, shiftOut)) & valid;
    const std::uint64_t si = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(v, shiftIn)) & valid;
    const TMixedWindow planned = PlanMixedWindow(so, si, count, doubleBefore, more);
    const __m512i bytes = _mm512_mask_blend_epi8(so | si, avx512::LookUp(table, v, _mm512_movepi8_mask(v)), space);
    if (room >= 64) {
      _mm512_storeu_si512(out, bytes);
    } else {
      _mm512_mask_storeu_epi8(out, planned.Taken >= 64 ? ~0ULL : (1ULL << planned.Taken) - 1, bytes);
    }
    return planned;
  });
}

}  // namespace qorv

#else
namespace qorv {
void avx512::IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch) {
  plain::IbmMixedLoop(segment, batch);
}
}  // namespace qorv
#endif
