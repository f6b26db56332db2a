// The AVX-512 loop of mixed fields ("ibm930", "ibm939"): 64 bytes of a field in one register read
// under a mask, their SO and SI found by compares into bit masks, the single bytes translated by
// two permutes and the shift codes made spaces by a blend; the pairs then looked up one by one.

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>

#include "fields/IbmMixedWindow.h"
#include "kernels/avx512/Avx512Target.h"

namespace qorv {
namespace {

// With BMI1 besides: g++ works the plan's and-nots out in mask registers without its ANDN.
#define QORV_AVX512_BMI __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,bmi,bmi2")))

}  // namespace

QORV_AVX512_BMI void avx512::IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch) {
  const avx512::TTable table = avx512::LoadTable(segment.Table->data());
  const __m512i shiftOut = _mm512_set1_epi8(ShiftOut), shiftIn = _mm512_set1_epi8(ShiftIn);
  const __m512i space = _mm512_set1_epi8(ShiftSpace);
  const int length = segment.InLength;
  // A window reads 64 bytes from a byte of the field, so at most 63 past its end.
  const bool wideReads = batch.InPad >= 64;
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  for (std::size_t r = 0; r < batch.Count; ++r, in += batch.InStride, out += batch.OutStride) {
    bool clean = true;
    bool doubleBytes = false;
    for (int at = 0;;) {
      const int left = length - at;
      const int count = std::min(left, 64);
      const std::uint64_t valid = count >= 64 ? ~0ULL : (1ULL << count) - 1;
      const __m512i v = wideReads ? _mm512_loadu_si512(in + at) : _mm512_maskz_loadu_epi8(valid, in + at);
      const std::uint64_t so = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(v, shiftOut)) & valid;
      const std::uint64_t si = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(v, shiftIn)) & valid;
      const TMixedWindow window = PlanMixedWindow(so, si, count, doubleBytes, left > 64);
      const __m512i bytes = _mm512_mask_blend_epi8(so | si, avx512::LookUp(table, v, _mm512_movepi8_mask(v)), space);
      if (segment.OutRoom - at >= 64) {
        _mm512_storeu_si512(out + at, bytes);
      } else {
        _mm512_mask_storeu_epi8(out + at, window.Taken >= 64 ? ~0ULL : (1ULL << window.Taken) - 1, bytes);
      }
      clean &= window.Lone == 0;
      clean &= StoreMixedPairs(in + at, out + at, window.Leads);
      if (left <= 64) break;
      doubleBytes = window.DoubleAfter;
      at += window.Taken;
    }
    batch.Careful[r] |= !clean;
  }
}

}  // namespace qorv

#else
namespace qorv {
void avx512::IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch) {
  plain::IbmMixedLoop(segment, batch);
}
}  // namespace qorv
#endif
