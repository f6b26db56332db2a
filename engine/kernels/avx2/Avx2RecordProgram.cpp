// The record program at the AVX2 level: per record, each output register of the program gathered
// from one or two windows of 16 input bytes per half by byte shuffles, its number lanes turned into
// digits and sign characters by the nibble each reads (and their faults found by the nibble's
// class), and stored whole, or blended over what the other loops wrote there.

#include "records/RecordProgram.h"
#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "fields/NumberText.h"
#include "kernels/avx2/Avx2Target.h"

namespace qorv {
namespace {

using TRegister = TRecordProgram::TShuffledRegister;

// By nibble: its classes, and its character: a digit's for 0 to 9, a sign's for A to F ("-" for
// B and D). A digit lane with a nibble above 9 and a sign lane with one below A hold a fault, and
// so does a packed sign B: the careful path writes the record's numbers again.
constexpr std::uint8_t Digit = NibbleDigit, Packed = NibblePackedSign, Zoned = NibbleZonedSign;
alignas(16) constexpr std::uint8_t NibbleClasses[16] = {
    Digit, Digit, Digit, Digit, Digit, Digit, Digit, Digit, Digit, Digit,
    Zoned, Zoned, Zoned | Packed, Zoned | Packed, Zoned, Zoned | Packed};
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

// The register's lanes for the record at `in`; the lanes of faults are added to `bad`.
QORV_AVX2 inline __m256i Gather(const TRegister& reg, const std::uint8_t* in, const TProgramConstants& c,
                                __m256i& bad) {
  __m256i x = _mm256_shuffle_epi8(LoadWindows(in + reg.Windows[0][0], in + reg.Windows[0][1]), Load(reg.Index[0]));
  if (reg.TwoWindows) {
    x = _mm256_or_si256(x, _mm256_shuffle_epi8(LoadWindows(in + reg.Windows[1][0], in + reg.Windows[1][1]),
                                               Load(reg.Index[1])));
  }
  if (reg.Numbers) {
    const __m256i low = _mm256_and_si256(x, c.Nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), c.Nibble);
    const __m256i nibble = Blend(low, high, Load(reg.HighNibble));
    bad = _mm256_or_si256(bad, _mm256_andnot_si256(_mm256_shuffle_epi8(c.Classes, nibble), Load(reg.Need)));
    if (reg.Zoned) {
      // Zone F (the digit is checked above) or a blank.
      const __m256i regular = _mm256_or_si256(_mm256_cmpeq_epi8(high, c.Nibble), _mm256_cmpeq_epi8(x, c.Blank));
      bad = _mm256_or_si256(bad, _mm256_andnot_si256(regular, Load(reg.ZonedDigits)));
    }
    x = Blend(x, _mm256_shuffle_epi8(c.Characters, nibble), Load(reg.NumberLanes));
  }
  // A constant's lane reads nothing (index 0x80), so it is zero until here.
  return _mm256_or_si256(x, Load(reg.Constants));
}

}  // namespace

QORV_AVX2 void Avx2RecordProgram(const TRecordProgram& program, const TRecordBatch& batch) {
  const TProgramConstants c = {Broadcast(NibbleClasses), Broadcast(NibbleCharacters), _mm256_set1_epi8(0x0F),
                               _mm256_set1_epi8(static_cast<char>(EbcdicBlank))};
  const TRegister* const registers = program.Shuffled;
  const int count = program.ShuffledCount;
  const std::uint8_t* in = batch.In;
  std::uint8_t* out = batch.Out;
  for (std::size_t r = 0; r < batch.Count; ++r, in += batch.InStride, out += batch.OutStride) {
    __m256i bad = _mm256_setzero_si256();
    // A register of the last record that ends past its output goes through the stack; in the
    // others, its bytes past the record are the next record's, read and stored as they are.
    const bool last = r + 1 == batch.Count;
    for (int k = 0; k < count; ++k) {
      const TRegister& reg = registers[k];
      const __m256i x = Gather(reg, in, c, bad);
      std::uint8_t* const at = out + reg.OutOffset;
      if (reg.Whole) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), x);
      } else if (!last || reg.OutOffset + 32 <= program.OutputLength) {
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), Blend(before, x, Load(reg.Lanes)));
      } else {
        const auto length = static_cast<std::size_t>(program.OutputLength - reg.OutOffset);
        alignas(32) std::uint8_t bytes[32] = {};
        avx2::CopyShort(bytes, at, length);
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), Blend(Load(bytes), x, Load(reg.Lanes)));
        avx2::CopyShort(at, bytes, length);
      }
    }
    batch.Careful[r] |= !_mm256_testz_si256(bad, bad);
  }
}

}  // namespace qorv

#else
namespace qorv {
// Not reached: the AVX2 level needs an x86 processor.
void Avx2RecordProgram(const TRecordProgram&, const TRecordBatch&) {}
}  // namespace qorv
#endif
