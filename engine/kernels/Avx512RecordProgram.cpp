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

// The four registers of a table of 256 bytes, and a look-up of 64 bytes in it: two permutes of
// two registers each, bit 7 picking between them.
struct TTable {
  __m512i Rows[4];
};

QORV_AVX512 inline TTable LoadTable(const std::uint8_t* table) {
  return {{_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64), _mm512_loadu_si512(table + 128),
           _mm512_loadu_si512(table + 192)}};
}

QORV_AVX512 inline __m512i LookUp(const TTable& table, __m512i v, __mmask64 upper) {
  return _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(table.Rows[0], v, table.Rows[1]),
                                _mm512_permutex2var_epi8(table.Rows[2], v, table.Rows[3]));
}

template <int InRegisters>
QORV_AVX512 void RunProgram(const TRecordProgram& program, const TRecordBatch& batch) {
  const TTable text = LoadTable(program.Table != nullptr ? program.Table->data() : ByteClasses.data());
  const TTable classes = LoadTable(ByteClasses.data());
  const __m512i nibble = _mm512_set1_epi8(0x0F);
  const __m512i digitZone = _mm512_set1_epi8(0x30);
  const __m512i minus = _mm512_set1_epi8(0x2D);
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
      const __mmask64 upper = _mm512_movepi8_mask(v);
      __m512i p = v;
      if (lanes.Text != 0) p = _mm512_mask_blend_epi8(lanes.Text, p, LookUp(text, v, upper));
      p = _mm512_mask_blend_epi8(lanes.Low, p, _mm512_or_si512(_mm512_and_si512(v, nibble), digitZone));
      __m512i h = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi16(v, 4), nibble), digitZone);
      if (lanes.Numbers) {
        // A fault where a lane's byte lacks the class its field needs there; the sign character
        // "0", or "-" where the byte has the class that makes the field negative.
        const __m512i byteClasses = LookUp(classes, v, upper);
        const __m512i need = _mm512_load_si512(lanes.Need);
        bad |= _mm512_test_epi8_mask(_mm512_andnot_si512(byteClasses, need), need);
        const __m512i sign = _mm512_mask_blend_epi8(
            _mm512_test_epi8_mask(byteClasses, _mm512_load_si512(lanes.Minus)), digitZone, minus);
        p = _mm512_mask_mov_epi8(p, lanes.PackedLast, sign);
        h = _mm512_mask_mov_epi8(h, lanes.ZonedLast, sign);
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
