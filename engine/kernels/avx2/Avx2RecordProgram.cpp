// SPDX-License-Identifier: Apache-2.0
// The record program at the AVX2 level: each output register of the program, record after record
// of the batch, gathered from one or two windows of 16 input bytes per half by byte shuffles, its number lanes turned into
// digits and sign characters by the nibble each reads (and their faults found by the nibble's
// class), and stored whole, or blended over what the other loops wrote there.

#include "kernels/RecordProgram.h"
#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "fields/NumberText.h"
#include "kernels/avx2/Avx2Target.h"

namespace qorv {
namespace {

using TRegister = TRecordProgram::TShuffledRegister;

// By nibble: its classes, and its character: a digit's for 0 to 9, a sign's for A to F ("-" for
// B and D). A digit lane with a nibble above 9 and a sign lane with one below A hold a fault, and
// so does a sign that the field's code does not take ("pac" B, "upac" B or D): the careful path
// writes the record's numbers again.
constexpr std::uint8_t Digit = NibbleDigit, Packed = NibblePackedSign, Zoned = NibbleZonedSign,
                       Plus = NibblePlusSign;
alignas(16) constexpr std::uint8_t NibbleClasses[16] = {
    Digit, Digit, Digit, Digit, Digit, Digit, Digit, Digit, Digit, Digit,
    Zoned, Zoned, Zoned | Packed | Plus, Zoned | Packed, Zoned, Zoned | Packed | Plus};
alignas(16) constexpr std::uint8_t NibbleCharacters[16] = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '0', '-', '0', '0'};

QORV_AVX2 inline __m256i Load(const std::uint8_t* bytes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// `mask` ? b : a, by bit 7 of each byte of the mask. In assembly: g++ 12 turns _mm256_blendv_epi8
// into a compare and a blend when the mask is not a compare's result.
QORV_AVX2 inline __m256i Blend(__m256i a, __m256i b, __m256i mask) {
  __m256i blended;
  asm("vpblendvb %3, %2, %1, %0" : "=x"(blended) : "x"(a), "x"(b), "x"(mask));
  return blended;
}

QORV_AVX2 inline __m256i Broadcast(const std::uint8_t* bytes) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// The 16 bytes from `low` in the low half, from `high` in the high half.
QORV_AVX2 inline __m256i LoadWindows(const std::uint8_t* low, const std::uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

struct TProgramConstants {
  __m256i Classes, Characters, Nibble, Blank;
};

// What one output register draws on, loaded once for the whole batch.
struct TRegisterMasks {
  __m256i Index0, Index1, HighNibble, Need, ZonedDigits, NumberLanes, Constants, Lanes;
  std::size_t Windows[2][2];
};

// The register's lanes for the record at `in`; true where a number lane holds a fault.
template <bool TwoWindows, bool Numbers, bool Zoned>
[[gnu::always_inline]] QORV_AVX2 inline __m256i Gather(const TRegisterMasks& m, const std::uint8_t* in,
                                                       const TProgramConstants& c, bool& fault) {
  __m256i x = _mm256_shuffle_epi8(LoadWindows(in + m.Windows[0][0], in + m.Windows[0][1]), m.Index0);
  if constexpr (TwoWindows)
    x = _mm256_or_si256(x, _mm256_shuffle_epi8(LoadWindows(in + m.Windows[1][0], in + m.Windows[1][1]), m.Index1));
  if constexpr (Numbers) {
    const __m256i low = _mm256_and_si256(x, c.Nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), c.Nibble);
    const __m256i nibble = Blend(low, high, m.HighNibble);
    __m256i bad = _mm256_andnot_si256(_mm256_shuffle_epi8(c.Classes, nibble), m.Need);
    if constexpr (Zoned) {
      // Zone F (the digit is checked above) or a blank.
      const __m256i regular = _mm256_or_si256(_mm256_cmpeq_epi8(high, c.Nibble), _mm256_cmpeq_epi8(x, c.Blank));
      bad = _mm256_or_si256(bad, _mm256_andnot_si256(regular, m.ZonedDigits));
    }
    fault = !_mm256_testz_si256(bad, bad);
    x = Blend(x, _mm256_shuffle_epi8(c.Characters, nibble), m.NumberLanes);
  }
  // A constant's lane reads nothing (index 0x80), so it is zero until here.
  return _mm256_or_si256(x, m.Constants);
}

// One output register over every record of the batch. A register of the last record that ends
// past its output goes through the stack; in the others, its bytes past the record are the next
// record's, read and stored as they are.
template <bool TwoWindows, bool Numbers, bool Zoned, bool Whole>
QORV_AVX2 void RunRegister(const TRegister& reg, int outputLength, const TRecordBatch& batch,
                           const TProgramConstants& c) {
  TRegisterMasks m = {Load(reg.Index[0]),   Load(reg.Index[1]),    Load(reg.HighNibble), Load(reg.Need),
                      Load(reg.ZonedDigits), Load(reg.NumberLanes), Load(reg.Constants),  Load(reg.Lanes),
                      {}};
  for (int w = 0; w < 2; ++w)
    for (int h = 0; h < 2; ++h) m.Windows[w][h] = static_cast<std::size_t>(reg.Windows[w][h]);
  const std::size_t count = batch.Count;
  const std::size_t inStride = batch.InStride, outStride = batch.OutStride;
  const bool pastEnd = !Whole && reg.OutOffset + 32 > outputLength;
  const std::size_t direct = pastEnd ? count - 1 : count;
  const std::uint8_t* in = batch.In;
  std::uint8_t* at = batch.Out + reg.OutOffset;
  std::uint8_t* const careful = batch.Careful;
  std::size_t r = 0;
  for (; r < direct; ++r, in += inStride, at += outStride) {
    bool fault = false;
    const __m256i x = Gather<TwoWindows, Numbers, Zoned>(m, in, c, fault);
    if constexpr (Numbers) careful[r] |= fault;
    if constexpr (Whole) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), x);
    } else {
      const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), Blend(before, x, m.Lanes));
    }
  }
  if (r < count) {
    bool fault = false;
    const __m256i x = Gather<TwoWindows, Numbers, Zoned>(m, in, c, fault);
    if constexpr (Numbers) careful[r] |= fault;
    const auto length = static_cast<std::size_t>(outputLength - reg.OutOffset);
    alignas(32) std::uint8_t bytes[32] = {};
    avx2::CopyShort(bytes, at, length);
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), Blend(Load(bytes), x, m.Lanes));
    avx2::CopyShort(at, bytes, length);
  }
}

using TRunRegister = void (*)(const TRegister&, int, const TRecordBatch&, const TProgramConstants&);

// By TwoWindows, Numbers, Zoned and Whole, one bit each from the highest.
template <int Form>
constexpr TRunRegister RegisterLoop = RunRegister<(Form & 8) != 0, (Form & 4) != 0, (Form & 2) != 0, (Form & 1) != 0>;
constexpr TRunRegister RegisterLoops[16] = {
    RegisterLoop<0>, RegisterLoop<1>, RegisterLoop<2>,  RegisterLoop<3>,  RegisterLoop<4>,  RegisterLoop<5>,
    RegisterLoop<6>, RegisterLoop<7>, RegisterLoop<8>,  RegisterLoop<9>,  RegisterLoop<10>, RegisterLoop<11>,
    RegisterLoop<12>, RegisterLoop<13>, RegisterLoop<14>, RegisterLoop<15>};

}  // namespace

// Register by register over the batch, so that each register's masks stay in vector registers
// while the records pass, instead of eight loads of them per register and record.
QORV_AVX2 void Avx2RecordProgram(const TRecordProgram& program, const TRecordBatch& batch) {
  if (batch.Count == 0) return;
  const TProgramConstants c = {Broadcast(NibbleClasses), Broadcast(NibbleCharacters), _mm256_set1_epi8(0x0F),
                               _mm256_set1_epi8(static_cast<char>(EbcdicBlank))};
  for (int k = 0; k < program.ShuffledCount; ++k) {
    const TRegister& reg = program.Shuffled[k];
    const int form = (reg.TwoWindows ? 8 : 0) | (reg.Numbers ? 4 : 0) | (reg.Numbers && reg.Zoned ? 2 : 0) |
                     (reg.Whole ? 1 : 0);
    RegisterLoops[form](reg, program.OutputLength, batch, c);
  }
}

}  // namespace qorv

#else
namespace qorv {
// Not reached: the AVX2 level needs an x86 processor.
void Avx2RecordProgram(const TRecordProgram&, const TRecordBatch&) {}
}  // namespace qorv
#endif
