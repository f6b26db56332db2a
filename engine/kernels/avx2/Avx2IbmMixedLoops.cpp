// SPDX-License-Identifier: Apache-2.0
// The AVX2 loop of mixed fields ("ibm930", "ibm939"): up to 64 bytes of a field in one or two
// registers (one for fields of up to 32 bytes), their
// SO and SI found by compares, the single bytes translated one row of 16 at a time and the shift
// codes made spaces for the whole window at once; the pairs then looked up one by one.

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "kernels/IbmMixedSegments.h"
#include "kernels/avx2/Avx2Target.h"

namespace qorv {
namespace {

// With BMI1 besides, for the plan's and-nots and bit counts.
#define QORV_AVX2_BMI __attribute__((target("avx2,bmi,bmi2")))

using avx2::CopyShort;
using avx2::LookUp;
using avx2::TTableRows;
using avx2::Width;

// Exactly `length` bytes (at most 64).
QORV_AVX2 inline void CopyUpTo64(std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
  if (length <= Width) return CopyShort(out, in, length);
  CopyShort(out, in, Width);
  CopyShort(out + Width, in + Width, length - Width);
}

QORV_AVX2 inline std::uint32_t ByteMask(__m256i v, __m256i code) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, code)));
}

// The segment through windows of `count` bytes in `Count` registers (one for fields of up to 32
// bytes), the window written in the driver's lambda so that g++ takes it into the driver's loops.
template <int Count>
[[gnu::flatten]] QORV_AVX2_BMI void MixedLoopOf(const TSegment& segment, const TRecordBatch& batch) {
  TTableRows rows;
  avx2::PrepareRows(*segment.Table, rows);
  const __m256i shiftOut = _mm256_set1_epi8(ShiftOut), shiftIn = _mm256_set1_epi8(ShiftIn);
  const __m256i space = _mm256_set1_epi8(ShiftSpace);
  // A window reads 64 bytes from a byte of the field, so at most 63 past its end.
  const bool wideReads = batch.InPad >= 2 * Width;
  RunMixedSegment(segment, batch, [&](const std::uint8_t* in, std::uint8_t* out, int count, int room,
                                      bool doubleBefore, bool more) QORV_AVX2_BMI {
    __m256i v[Count];
    if (wideReads) {
      for (int k = 0; k < Count; ++k) v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k * Width));
    } else {
      alignas(32) std::uint8_t bytes[2 * Width] = {};
      CopyUpTo64(bytes, in, static_cast<std::size_t>(count));
      for (int k = 0; k < Count; ++k) v[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes + k * Width));
    }
    std::uint64_t so = 0, si = 0;
    __m256i shifts[Count];
    for (int k = 0; k < Count; ++k) {
      so |= std::uint64_t{ByteMask(v[k], shiftOut)} << (k * Width);
      si |= std::uint64_t{ByteMask(v[k], shiftIn)} << (k * Width);
      shifts[k] = _mm256_or_si256(_mm256_cmpeq_epi8(v[k], shiftOut), _mm256_cmpeq_epi8(v[k], shiftIn));
    }
    const std::uint64_t valid = count >= 64 ? ~0ULL : (1ULL << count) - 1;
    const TMixedWindow planned = PlanMixedWindow(so & valid, si & valid, count, doubleBefore, more);
    LookUp<Count>(v, rows);
    for (int k = 0; k < Count; ++k) v[k] = _mm256_blendv_epi8(v[k], space, shifts[k]);
    if (room >= Count * Width) {
      for (int k = 0; k < Count; ++k) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k * Width), v[k]);
    } else {
      alignas(32) std::uint8_t bytes[2 * Width] = {};
      for (int k = 0; k < Count; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(bytes + k * Width), v[k]);
      CopyUpTo64(out, bytes, static_cast<std::size_t>(planned.Taken));
    }
    return planned;
  });
}

}  // namespace

void avx2::IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch) {
  if (segment.InLength <= Width) return MixedLoopOf<1>(segment, batch);
  MixedLoopOf<2>(segment, batch);
}

}  // namespace qorv

#else
namespace qorv {
void avx2::IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch) {
  plain::IbmMixedLoop(segment, batch);
}
}  // namespace qorv
#endif
