// SPDX-License-Identifier: Apache-2.0
// The record program at the AVX-512 level: per record, each input register turned once into its
// Primary and High registers (and its faults found with a few compares), each output register
// drawn from them by two permutes and stored under the mask of the lanes the program writes.

#include "kernels/RecordProgram.h"
#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "kernels/avx512/Avx512Target.h"

namespace qorv {
namespace {

using avx512::LoadTable;
using avx512::LookUp;
using avx512::TTable;

// The constants of a run of the program.
struct TProgramConstants {
  TTable Text;
  TTable Classes;
  __m512i Nibble, DigitZone, Minus;
};

// Turns the input register of a record at `in` into its Primary and High registers and adds the
// lanes of its faults to `bad`.
QORV_AVX512 inline void Turn(const TRecordProgram::TInRegister& lanes, const std::uint8_t* in,
                             const TProgramConstants& c, __m512i& primary, __m512i& high, __mmask64& bad) {
  const __m512i v = _mm512_loadu_si512(in);
  const __mmask64 upper = _mm512_movepi8_mask(v);
  __m512i p = v;
  if (lanes.Text != 0) p = _mm512_mask_blend_epi8(lanes.Text, p, LookUp(c.Text, v, upper));
  p = _mm512_mask_blend_epi8(lanes.Low, p, _mm512_or_si512(_mm512_and_si512(v, c.Nibble), c.DigitZone));
  __m512i h = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi16(v, 4), c.Nibble), c.DigitZone);
  if (lanes.Numbers) {
    // A fault where a lane's byte lacks the class its field needs there; the sign character "0",
    // or "-" where the byte has the class that makes the field negative.
    const __m512i byteClasses = LookUp(c.Classes, v, upper);
    const __m512i need = _mm512_load_si512(lanes.Need);
    bad |= _mm512_test_epi8_mask(_mm512_andnot_si512(byteClasses, need), need);
    const __m512i sign = _mm512_mask_blend_epi8(
        _mm512_test_epi8_mask(byteClasses, _mm512_load_si512(lanes.Minus)), c.DigitZone, c.Minus);
    p = _mm512_mask_mov_epi8(p, lanes.PackedLast, sign);
    h = _mm512_mask_mov_epi8(h, lanes.ZonedLast, sign);
  }
  primary = p;
  high = h;
}

}  // namespace

QORV_AVX512 void Avx512RecordProgram(const TRecordProgram& program, const TRecordBatch& batch) {
  const TProgramConstants c = {LoadTable(program.Table != nullptr ? program.Table->data() : ByteClasses.data()),
                               LoadTable(ByteClasses.data()), _mm512_set1_epi8(0x0F), _mm512_set1_epi8(0x30),
                               _mm512_set1_epi8(0x2D)};
  const TRecordProgram::TInRegister* lanes = program.In + program.InFirst;
  const int inRegisters = program.InRegisters;
  const std::uint8_t* in = batch.In + 64 * program.InFirst;
  std::uint8_t* out = batch.Out;
  for (std::size_t r = 0; r < batch.Count; ++r, in += batch.InStride, out += batch.OutStride) {
    // The output registers draw from input registers in rising order, two at a time: the pair
    // (base, base + 1) slides along, each input register turned once, all kept in registers.
    __mmask64 bad = 0;
    __m512i primary0 = _mm512_setzero_si512(), high0 = primary0, primary1, high1;
    Turn(lanes[0], in, c, primary1, high1, bad);
    int base = -1;
    for (int k = program.OutFirst; k < program.OutEnd; ++k) {
      const TRecordProgram::TOutRegister& to = program.Out[k];
      for (; base < to.Base; ++base) {
        primary0 = primary1;
        high0 = high1;
        if (base + 2 < inRegisters) {
          Turn(lanes[base + 2], in + 64 * (base + 2), c, primary1, high1, bad);
        } else {
          primary1 = high1 = _mm512_setzero_si512();
        }
      }
      const __m512i index = _mm512_load_si512(to.Index);
      const __m512i fromPrimary = _mm512_permutex2var_epi8(primary0, index, primary1);
      const __m512i fromHigh = _mm512_permutex2var_epi8(high0, index, high1);
      __m512i x = _mm512_mask_blend_epi8(to.High, fromPrimary, fromHigh);
      x = _mm512_mask_blend_epi8(to.Constant, x, _mm512_load_si512(to.Constants));
      _mm512_mask_storeu_epi8(out + 64 * k, to.Lanes, x);
    }
    batch.Careful[r] |= bad != 0;
  }
}

}  // namespace qorv

#else
namespace qorv {
// Not reached: the AVX-512 level, the only one that plans a program, needs an x86 processor.
void Avx512RecordProgram(const TRecordProgram&, const TRecordBatch&) {}
}  // namespace qorv
#endif
