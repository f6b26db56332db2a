// The AVX2 loop of mixed fields ("ibm930", "ibm939"): 64 bytes of a field in two registers, their
// SO and SI found by compares, the single bytes translated one row of 16 at a time and the shift
// codes made spaces for the whole window at once; the pairs then looked up one by one.

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "fields/IbmMixedWindow.h"
#include "kernels/avx2/Avx2Target.h"

namespace qorv {
namespace {

// With BMI1 besides, for the plan's and-nots and bit counts.
#define QORV_AVX2_BMI __attribute__((target("avx2,bmi,bmi2")))

using avx2::CopyShort;
using avx2::Width;

// Exactly `length` bytes (at most 64).
QORV_AVX2 inline void CopyUpTo64(std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
  if (length <= Width) return CopyShort(out, in, length);
  CopyShort(out, in, Width);
  CopyShort(out + Width, in + Width, length - Width);
}

QORV_AVX2 inline std::uint64_t ByteMask(__m256i low, __m256i high, __m256i code) {
  const auto bits = [](__m256i v) QORV_AVX2 { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); };
  return bits(_mm256_cmpeq_epi8(low, code)) | std::uint64_t{bits(_mm256_cmpeq_epi8(high, code))} << 32;
}

}  // namespace

[[gnu::flatten]] QORV_AVX2_BMI void avx2::IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch) {
  TTableRows rows;
  PrepareRows(*segment.Table, rows);
  const __m256i shiftOut = _mm256_set1_epi8(ShiftOut), shiftIn = _mm256_set1_epi8(ShiftIn);
  const __m256i space = _mm256_set1_epi8(ShiftSpace);
  // A window reads 64 bytes from a byte of the field, so at most 63 past its end.
  const bool wideReads = batch.InPad >= 2 * Width;
  RunMixedSegment(segment, batch, [&](const std::uint8_t* in, std::uint8_t* out, int count, int room,
                                      bool doubleBefore, bool more) QORV_AVX2_BMI {
    __m256i v[2];
    if (wideReads) {
      v[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
      v[1] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + Width));
    } else {
      alignas(32) std::uint8_t bytes[2 * Width] = {};
      CopyUpTo64(bytes, in, static_cast<std::size_t>(count));
      v[0] = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
      v[1] = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes + Width));
    }
    const std::uint64_t valid = count >= 64 ? ~0ULL : (1ULL << count) - 1;
    const std::uint64_t so = ByteMask(v[0], v[1], shiftOut) & valid;
    const std::uint64_t si = ByteMask(v[0], v[1], shiftIn) & valid;
    const TMixedWindow planned = PlanMixedWindow(so, si, count, doubleBefore, more);
    const __m256i shifts[2] = {_mm256_or_si256(_mm256_cmpeq_epi8(v[0], shiftOut), _mm256_cmpeq_epi8(v[0], shiftIn)),
                               _mm256_or_si256(_mm256_cmpeq_epi8(v[1], shiftOut), _mm256_cmpeq_epi8(v[1], shiftIn))};
    LookUp<2>(v, rows);
    v[0] = _mm256_blendv_epi8(v[0], space, shifts[0]);
    v[1] = _mm256_blendv_epi8(v[1], space, shifts[1]);
    if (room >= 2 * Width) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v[0]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + Width), v[1]);
    } else {
      alignas(32) std::uint8_t bytes[2 * Width];
      _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), v[0]);
      _mm256_store_si256(reinterpret_cast<__m256i*>(bytes + Width), v[1]);
      CopyUpTo64(out, bytes, static_cast<std::size_t>(planned.Taken));
    }
    return planned;
  });
}

}  // namespace qorv

#else
namespace qorv {
void avx2::IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch) {
  plain::IbmMixedLoop(segment, batch);
}
}  // namespace qorv
#endif
