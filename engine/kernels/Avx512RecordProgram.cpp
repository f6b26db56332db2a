// The record program at the AVX-512 level: per record, each input register turned once into its
// Primary and High registers (and its faults found with a few compares), each output register
// drawn from them by two permutes and stored under the mask of the lanes the program writes.

#include "RecordProgram.h"
#include "SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace qorv {
namespace {

#define QORV_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,bmi2")))

#pragma GCC diagnostic ignored "-Wpsabi"
// g++ 12 takes the undefined first operand inside _mm512_srli_epi16 for an unset variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

template <int InRegisters>
QORV_AVX512 void RunProgram(const TRecordProgram& program, const TRecordBatch& batch) {
  const std::uint8_t* table = program.Table != nullptr ? program.Table->data() : nullptr;
  __m512i t0 = _mm512_setzero_si512(), t1 = t0, t2 = t0, t3 = t0;
  if (table != nullptr) {
    t0 = _mm512_loadu_si512(table);
    t1 = _mm512_loadu_si512(table + 64);
    t2 = _mm512_loadu_si512(table + 128);
    t3 = _mm512_loadu_si512(table + 192);
  }
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  const __m512i digitZone = _mm512_set1_epi8(0x30);
  const __m512i zero = _mm512_set1_epi8(0x30);
  const __m512i minus = _mm512_set1_epi8(0x2D);
  const __m512i nine = _mm512_set1_epi8(9);
  const std::uint8_t* in = batch.In + 64 * program.InFirst;
  std::uint8_t* out = batch.Out;
  for (std::size_t r = 0; r < batch.Count; ++r, in += batch.InStride, out += batch.OutStride) {
    // One more of each, for an output register whose lanes lie in the last input register.
    __m512i primary[InRegisters + 1], high[InRegisters + 1];
    primary[InRegisters] = high[InRegisters] = _mm512_setzero_si512();
    __mmask64 bad = 0;
    for (int i = 0; i < InRegisters; ++i) {
      const TRecordProgram::TInRegister& lanes = program.In[program.InFirst + i];
      const __m512i v = _mm512_loadu_si512(in + 64 * i);
      const __m512i low = _mm512_and_si512(v, nibble);
      const __m512i highNibble = _mm512_and_si512(_mm512_srli_epi16(v, 4), nibble);
      __m512i p = v;
      if (lanes.Text != 0) {
        const __m512i first = _mm512_permutex2var_epi8(t0, v, t1);
        const __m512i second = _mm512_permutex2var_epi8(t2, v, t3);
        p = _mm512_mask_blend_epi8(lanes.Text, p, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), first, second));
      }
      p = _mm512_mask_blend_epi8(lanes.Low, p, _mm512_or_si512(low, digitZone));
      __m512i h = _mm512_or_si512(highNibble, digitZone);
      if ((lanes.PackedLast | lanes.PackedOther) != 0) {
        // Signs C, D and F; D negative. Every nibble but the sign a digit.
        p = _mm512_mask_mov_epi8(p, lanes.PackedLast, zero);
        p = _mm512_mask_mov_epi8(p, _mm512_mask_cmpeq_epi8_mask(lanes.PackedLast, low, _mm512_set1_epi8(0x0D)), minus);
        bad |= _mm512_mask_cmplt_epu8_mask(lanes.PackedLast, low, _mm512_set1_epi8(0x0C)) |
               _mm512_mask_cmpeq_epi8_mask(lanes.PackedLast, low, _mm512_set1_epi8(0x0E)) |
               _mm512_mask_cmpgt_epu8_mask(lanes.PackedLast | lanes.PackedOther, highNibble, nine) |
               _mm512_mask_cmpgt_epu8_mask(lanes.PackedOther, low, nine);
      }
      if ((lanes.ZonedLast | lanes.ZonedOther) != 0) {
        // The last byte: a sign zone A to F over a digit, B and D negative; the others F0 to F9
        // or a blank.
        const __m512i zones = _mm512_andnot_si512(nibble, v);
        const __mmask64 negative =
            _mm512_mask_cmpeq_epi8_mask(lanes.ZonedLast, zones, _mm512_set1_epi8(static_cast<char>(0xB0))) |
            _mm512_mask_cmpeq_epi8_mask(lanes.ZonedLast, zones, _mm512_set1_epi8(static_cast<char>(0xD0)));
        h = _mm512_mask_mov_epi8(h, lanes.ZonedLast, zero);
        h = _mm512_mask_mov_epi8(h, negative, minus);
        const __mmask64 regularLast =
            _mm512_mask_cmpge_epu8_mask(lanes.ZonedLast, v, _mm512_set1_epi8(static_cast<char>(0xA0))) &
            _mm512_cmple_epu8_mask(low, nine);
        const __mmask64 regularOther =
            _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(0xF0))), nine) |
            _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(0x40));
        bad |= (lanes.ZonedLast & ~regularLast) | (lanes.ZonedOther & ~regularOther);
      }
      primary[i] = p;
      high[i] = h;
    }
    batch.Careful[r] |= bad != 0;
    for (int k = program.OutFirst; k < program.OutEnd; ++k) {
      const TRecordProgram::TOutRegister& lanes = program.Out[k];
      const __m512i index = _mm512_load_si512(lanes.Index);
      const int b = lanes.Base;
      const __m512i fromPrimary = _mm512_permutex2var_epi8(primary[b], index, primary[b + 1]);
      const __m512i fromHigh = _mm512_permutex2var_epi8(high[b], index, high[b + 1]);
      __m512i x = _mm512_mask_blend_epi8(lanes.High, fromPrimary, fromHigh);
      x = _mm512_mask_blend_epi8(lanes.Constant, x, _mm512_load_si512(lanes.Constants));
      _mm512_mask_storeu_epi8(out + 64 * k, lanes.Lanes, x);
    }
  }
}

}  // namespace

void Avx512RecordProgram(const TRecordProgram& program, const TRecordBatch& batch) {
  switch (program.InRegisters) {
    case 1: return RunProgram<1>(program, batch);
    case 2: return RunProgram<2>(program, batch);
    case 3: return RunProgram<3>(program, batch);
    case 4: return RunProgram<4>(program, batch);
    case 5: return RunProgram<5>(program, batch);
    case 6: return RunProgram<6>(program, batch);
    case 7: return RunProgram<7>(program, batch);
    default: return RunProgram<8>(program, batch);
  }
}

}  // namespace qorv

#else
namespace qorv {
// Not reached: the AVX-512 level, the only one that plans a program, needs an x86 processor.
void Avx512RecordProgram(const TRecordProgram&, const TRecordBatch&) {}
}  // namespace qorv
#endif
