// SPDX-License-Identifier: Apache-2.0
// The AVX2 loops of text: copied bytes, table translation one row of 16 at a time, and kanji
// pairs in 16-bit lanes.

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>
#include <cstring>

#include "kernels/avx2/Avx2Target.h"

namespace qorv::avx2 {

QORV_AVX2 void CopyLoop(const TSegment& segment, const TRecordBatch& batch) {
  const auto length = static_cast<std::size_t>(segment.InLength);
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  if (length < Width && !(WideReads(batch) && WideStores(segment))) {
    for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride)
      CopyShort(out, in, length);
    return;
  }
  MapSegment(segment, batch, length, [](__m256i v) QORV_AVX2 { return v; });
}

namespace {

// Translates bytes `from` to `length` - 1 in `Count` registers, the last over the range's last 32
// bytes (overlapping the one before); `length` - `from` is more than 32 (Count - 1) bytes, at most
// 32 Count, and `length` at least 32.
template <int Count>
[[gnu::always_inline]] QORV_AVX2 inline void TranslateRegisters(const std::uint8_t* in, std::size_t from, std::size_t length,
                                         std::uint8_t* out, const TTableRows& rows) {
  std::size_t at[Count];
  __m256i v[Count];
#pragma GCC unroll 4
  for (int k = 0; k < Count; ++k) {
    at[k] = k + 1 < Count ? from + static_cast<std::size_t>(k) * Width : length - Width;
    v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at[k]));
  }
  LookUp<Count>(v, rows);
#pragma GCC unroll 4
  for (int k = 0; k < Count; ++k) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at[k]), v[k]);
}

// A range of at least 32 bytes: four registers at a time, then the rest.
QORV_AVX2 inline void TranslateRange(const std::uint8_t* in, std::size_t length, std::uint8_t* out,
                                     const TTableRows& rows) {
  std::size_t i = 0;
  for (; i + 4 * Width <= length; i += 4 * Width) TranslateRegisters<4>(in, i, i + 4 * Width, out, rows);
  switch ((length - i + Width - 1) / Width) {
    case 1: return TranslateRegisters<1>(in, i, length, out, rows);
    case 2: return TranslateRegisters<2>(in, i, length, out, rows);
    case 3: return TranslateRegisters<3>(in, i, length, out, rows);
    case 4: return TranslateRegisters<4>(in, i, length, out, rows);
    default: return;
  }
}

// The records of a batch, each range of 32 (Count - 1) + 1 to 32 Count bytes in Count registers.
template <int Count>
QORV_AVX2 void TranslateRecords(const TSegment& segment, const TRecordBatch& batch, const TTableRows& rows) {
  const auto length = static_cast<std::size_t>(segment.InLength);
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride)
    TranslateRegisters<Count>(in, 0, length, out, rows);
}

// Ranges shorter than a register, several records to a register: up to 16 bytes, two records side
// by side, each from a 16-byte read at its start (where the batch has room to read and the record
// room to store 16 bytes); 17 to 31 bytes, one record as its first 16 bytes and its last 16. Up to
// 8 bytes, a load per byte through the table costs less.
constexpr std::size_t ShortestVectorTranslate = 9;

QORV_AVX2 inline __m256i LoadHalves(const std::uint8_t* low, const std::uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

QORV_AVX2 inline void StoreHalves(std::uint8_t* low, std::uint8_t* high, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(high), _mm256_extracti128_si256(v, 1));
}

QORV_AVX2 void TranslateShortRecords(const TSegment& segment, const TRecordBatch& batch, const TTableRows& rows) {
  const auto length = static_cast<std::size_t>(segment.InLength);
  const std::uint8_t* const in = batch.In + segment.InOffset;
  std::uint8_t* const out = batch.Out + segment.OutOffset;
  const std::size_t inStride = batch.InStride, outStride = batch.OutStride, count = batch.Count;
  std::size_t r = 0;
  if (length > 16) {
    const std::size_t last = length - 16;
    for (; r + 2 <= count; r += 2) {
      const std::uint8_t* first = in + r * inStride;
      const std::uint8_t* second = first + inStride;
      __m256i v[2] = {LoadHalves(first, first + last), LoadHalves(second, second + last)};
      LookUp<2>(v, rows);
      StoreHalves(out + r * outStride, out + r * outStride + last, v[0]);
      StoreHalves(out + (r + 1) * outStride, out + (r + 1) * outStride + last, v[1]);
    }
    if (r < count) {
      __m256i v[1] = {LoadHalves(in + r * inStride, in + r * inStride + last)};
      LookUp<1>(v, rows);
      StoreHalves(out + r * outStride, out + r * outStride + last, v[0]);
    }
    return;
  }
  // Four records in two registers; a short group reads its last record again and stores it once.
  const auto group = [&](std::size_t lanes) __attribute__((always_inline)) QORV_AVX2 {
    const auto at = [&](std::size_t k) { return r + std::min(k, lanes - 1); };
    __m256i v[2] = {LoadHalves(in + at(0) * inStride, in + at(1) * inStride),
                    LoadHalves(in + at(2) * inStride, in + at(3) * inStride)};
    LookUp<2>(v, rows);
    StoreHalves(out + at(0) * outStride, out + at(1) * outStride, v[0]);
    if (lanes > 2) StoreHalves(out + at(2) * outStride, out + at(3) * outStride, v[1]);
  };
  for (; r + 4 <= count; r += 4) group(4);
  if (r < count) group(count - r);
}

// A range of 32 Full + 1 to 32 Full + 16 bytes, two records at a time: the whole registers of
// each, and the last 16 bytes of both together in one register.
template <int Full>
QORV_AVX2 void TranslateRecordPairs(const TSegment& segment, const TRecordBatch& batch, const TTableRows& rows) {
  const auto length = static_cast<std::size_t>(segment.InLength);
  const std::size_t last = length - 16;
  const std::uint8_t* const in = batch.In + segment.InOffset;
  std::uint8_t* const out = batch.Out + segment.OutOffset;
  const std::size_t inStride = batch.InStride, outStride = batch.OutStride, count = batch.Count;
  constexpr int Count = 2 * Full + 1;
  std::size_t r = 0;
  for (; r + 2 <= count; r += 2) {
    const std::uint8_t* const ins[2] = {in + r * inStride, in + (r + 1) * inStride};
    std::uint8_t* const outs[2] = {out + r * outStride, out + (r + 1) * outStride};
    __m256i v[Count];
#pragma GCC unroll 4
    for (int k = 0; k < 2 * Full; ++k)
      v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ins[k / Full] + (k % Full) * Width));
    v[2 * Full] = LoadHalves(ins[0] + last, ins[1] + last);
    if constexpr (Count <= 4) {
      LookUp<Count>(v, rows);
    } else {
      LookUp<3>(v, rows);
      LookUp<Count - 3>(v + 3, rows);
    }
#pragma GCC unroll 4
    for (int k = 0; k < 2 * Full; ++k)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(outs[k / Full] + (k % Full) * Width), v[k]);
    StoreHalves(outs[0] + last, outs[1] + last, v[2 * Full]);
  }
  if (r < count) TranslateRegisters<Full + 1>(in + r * inStride, 0, length, out + r * outStride, rows);
}

// The rows of the table this thread translated with last, prepared again only for another table: a
// record of hundreds of text fields of one table would otherwise prepare them once per field and
// batch. Compared by content, as a table need not be a constant.
QORV_AVX2 const TTableRows& RowsOf(const TDirectTable& table) {
  thread_local TDirectTable prepared{};
  thread_local bool any = false;
  thread_local TTableRows rows;
  if (!any || std::memcmp(prepared.data(), table.data(), prepared.size()) != 0) {
    PrepareRows(table, rows);
    prepared = table;
    any = true;
  }
  return rows;
}

}  // namespace

QORV_AVX2 void TranslateLoop(const TSegment& segment, const TRecordBatch& batch) {
  const auto length = static_cast<std::size_t>(segment.InLength);
  const bool halves = length > 16 || (batch.InPad >= 16 && segment.OutRoom >= 16);
  if (length < ShortestVectorTranslate || (length < Width && !halves)) return PlainLoops.Run(segment, batch);
  const TTableRows& rows = RowsOf(*segment.Table);
  if (length < Width) return TranslateShortRecords(segment, batch, rows);
  const std::size_t tail = length % Width;
  if (tail >= 1 && tail <= 16 && length < 3 * Width)
    return length < 2 * Width ? TranslateRecordPairs<1>(segment, batch, rows) : TranslateRecordPairs<2>(segment, batch, rows);
  switch ((length + Width - 1) / Width) {
    case 1: return TranslateRecords<1>(segment, batch, rows);
    case 2: return TranslateRecords<2>(segment, batch, rows);
    case 3: return TranslateRecords<3>(segment, batch, rows);
    case 4: return TranslateRecords<4>(segment, batch, rows);
    default: break;
  }
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride)
    TranslateRange(in, length, out, rows);
}
// 16 pairs at a time in 16-bit lanes, the arithmetic of JisToSjis (see the AVX-512 loop).
QORV_AVX2 inline __m256i JisToSjisLanes(__m256i pairs) {
  const __m256i byteMask = _mm256_set1_epi16(0xFF);
  const __m256i j1 = _mm256_and_si256(pairs, byteMask);
  const __m256i j2 = _mm256_srli_epi16(pairs, 8);
  __m256i first = _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(j1, _mm256_set1_epi16(1)), 1),
                                   _mm256_set1_epi16(0x70));
  const __m256i lateRow = _mm256_cmpgt_epi16(j1, _mm256_set1_epi16(0x5E));
  first = _mm256_add_epi16(first, _mm256_and_si256(lateRow, _mm256_set1_epi16(0x40)));
  const __m256i odd = _mm256_cmpeq_epi16(_mm256_and_si256(j1, _mm256_set1_epi16(1)), _mm256_set1_epi16(1));
  const __m256i highCell = _mm256_cmpgt_epi16(j2, _mm256_set1_epi16(0x5F));
  __m256i trail = _mm256_blendv_epi8(_mm256_set1_epi16(0x7E), _mm256_set1_epi16(0x1F), odd);
  trail = _mm256_add_epi16(trail, _mm256_and_si256(_mm256_and_si256(odd, highCell), _mm256_set1_epi16(1)));
  const __m256i second = _mm256_add_epi16(j2, trail);
  return _mm256_or_si256(_mm256_and_si256(first, byteMask), _mm256_slli_epi16(second, 8));
}
namespace {

// Fields of up to 16 bytes, two records to a register, each in its own half (the last of an odd
// count in both).
template <typename TLanes>
QORV_AVX2 inline void MapRecordPairs(const TSegment& segment, const TRecordBatch& batch, TLanes lanes) {
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  const std::size_t inStride = batch.InStride, outStride = batch.OutStride, count = batch.Count;
  std::size_t r = 0;
  for (; r + 2 <= count; r += 2, in += 2 * inStride, out += 2 * outStride)
    StoreHalves(out, out + outStride, lanes(LoadHalves(in, in + inStride)));
  if (r < count) StoreHalves(out, out, lanes(LoadHalves(in, in)));
}

// Every start above is even, so pairs never straddle a register. An odd last byte (refused by the
// checks) is copied as it is.
template <typename TLanes>
QORV_AVX2 inline void MapPairs(const TSegment& segment, const TRecordBatch& batch, TLanes lanes) {
  const std::size_t pairBytes = static_cast<std::size_t>(segment.InLength) & ~std::size_t{1};
  if (pairBytes >= 2 && pairBytes <= 16 && batch.InPad >= 16 && segment.OutRoom >= 16) {
    MapRecordPairs(segment, batch, lanes);
  } else {
    MapSegment(segment, batch, pairBytes, lanes);
  }
  if (segment.InLength % 2 != 0) {
    for (std::size_t r = 0; r < batch.Count; ++r)
      batch.Out[r * batch.OutStride + segment.OutOffset + pairBytes] =
          batch.In[r * batch.InStride + segment.InOffset + pairBytes];
  }
}
}  // namespace

QORV_AVX2 void KanjiToSjisLoop(const TSegment& segment, const TRecordBatch& batch) {
  const __m256i mask = _mm256_set1_epi8(static_cast<char>(segment.InputMask));
  MapPairs(segment, batch, [&](__m256i v) QORV_AVX2 { return JisToSjisLanes(_mm256_and_si256(v, mask)); });
}

QORV_AVX2 void KanjiToEucLoop(const TSegment& segment, const TRecordBatch& batch) {
  const __m256i mask = _mm256_set1_epi8(static_cast<char>(segment.InputMask));
  const __m256i high = _mm256_set1_epi8(static_cast<char>(0x80));
  MapPairs(segment, batch, [&](__m256i v) QORV_AVX2 { return _mm256_xor_si256(_mm256_and_si256(v, mask), high); });
}
}  // namespace qorv::avx2

#endif
