// SPDX-License-Identifier: Apache-2.0
// What the files of AVX-512 loops share: the instruction sets their functions are compiled for
// (chosen at run time, so the rest of the program needs none of them), a look-up of 64 bytes in a
// table of 256, the map of a function over a segment's bytes, and short fields put several records
// to a register.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "fields/NumberText.h"
#include "kernels/SegmentLoops.h"

#define QORV_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,bmi2")))

// The vector helpers never cross the boundary of a file.
#pragma GCC diagnostic ignored "-Wpsabi"
// g++ 12 takes the undefined first operand inside _mm512_permutexvar_epi8 and _mm512_srli_epi16
// for an unset variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace qorv::avx512 {

// A table of 256 bytes in four registers.
struct TTable {
  __m512i Rows[4];
};

QORV_AVX512 inline TTable LoadTable(const std::uint8_t* table) {
  return {{_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64), _mm512_loadu_si512(table + 128),
           _mm512_loadu_si512(table + 192)}};
}

// The table's bytes for the 64 bytes of `v`: two permutes of two registers each cover the 256
// entries, bit 7 (`upper`, the lanes of `v` that have it) picking between them.
QORV_AVX512 inline __m512i LookUp(const TTable& table, __m512i v, __mmask64 upper) {
  return _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(table.Rows[0], v, table.Rows[1]),
                                _mm512_permutex2var_epi8(table.Rows[2], v, table.Rows[3]));
}


constexpr int Width = 64;

// A mask of the first `count` lanes (all 64 from 64 on).
constexpr std::uint64_t FirstLanes(std::size_t count) { return count >= 64 ? ~0ULL : (1ULL << count) - 1; }

// Whether a loop may read a whole register from any record's segment and store one into it.
inline bool WideReads(const TRecordBatch& batch) { return batch.InPad >= Width; }
inline bool WideStores(const TSegment& segment) { return segment.OutRoom >= Width; }

// Runs `lanes(v)` over `length` bytes from `in` into `out`: whole registers, then the last one
// over the last 64 bytes (overlapping what is done) or, for a shorter segment, one register under
// a mask, or a whole one where the batch has room to read and the record room to store it.
template <typename TLanes>
QORV_AVX512 inline void MapBytes(const std::uint8_t* in, std::size_t length, std::uint8_t* out,
                                 bool wide, TLanes lanes) {
  std::size_t i = 0;
  for (; i + Width <= length; i += Width)
    _mm512_storeu_si512(out + i, lanes(_mm512_loadu_si512(in + i)));
  if (i == length) return;
  if (length >= Width) {
    const std::size_t last = length - Width;
    _mm512_storeu_si512(out + last, lanes(_mm512_loadu_si512(in + last)));
  } else if (wide) {
    _mm512_storeu_si512(out, lanes(_mm512_loadu_si512(in)));
  } else {
    const __mmask64 tail = FirstLanes(length);
    _mm512_mask_storeu_epi8(out, tail, lanes(_mm512_maskz_loadu_epi8(tail, in)));
  }
}

template <int Groups, typename TLanes>
QORV_AVX512 void MapGroups(const TSegment& segment, const TRecordBatch& batch, std::size_t length,
                           TLanes lanes);

template <typename TLanes>
QORV_AVX512 inline void MapSegment(const TSegment& segment, const TRecordBatch& batch,
                                   std::size_t length, TLanes lanes) {
  // A short field goes two or four records to a register.
  if (WideReads(batch) && length <= 16) return MapGroups<4>(segment, batch, length, lanes);
  if (WideReads(batch) && length <= 32) return MapGroups<2>(segment, batch, length, lanes);
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  const bool wide = WideReads(batch) && WideStores(segment);
  for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride)
    MapBytes(in, length, out, wide, lanes);
}

QORV_AVX512 inline void StoreField(std::uint8_t* out, __m512i v, bool wide, __mmask64 lanes) {
  if (wide) {
    _mm512_storeu_si512(out, v);
  } else {
    _mm512_mask_storeu_epi8(out, lanes, v);
  }
}

// Short fields, several records to a register: `Groups` records of a segment side by side, each
// in its own W = 64 / Groups lanes, so that one compare, one blend and one permute serve them all;
// a field takes the fewest lanes it fits (with its sign character and point in the last two
// lanes of its group), a code of a few digits four to a register.
template <int Groups>
struct TGroupedText {
  static constexpr int W = 64 / Groups;
  __m512i Order;     // each group's text from its own lanes: sign character, digits, point
  __m512i Extras;    // "0" in the sign lane and the point in the point lane of every group
  __mmask64 ExtraLanes;
  __mmask64 OutLanes;  // the first OutLength lanes of a group, for a store under a mask
};

// The same bits in every group of W lanes.
constexpr std::uint64_t EveryGroup(std::uint64_t bits, int w) {
  std::uint64_t all = 0;
  for (int g = 0; g < 64; g += w) all |= bits << g;
  return all;
}

template <int Groups>
QORV_AVX512 inline TGroupedText<Groups> GroupedText(int digits, int decimals, int outLength) {
  constexpr int W = TGroupedText<Groups>::W;
  const int sign = W - 2, pointLane = W - 1;
  const int point = PointPosition(1 + digits, decimals, digits);
  alignas(64) std::uint8_t order[64] = {};
  alignas(64) std::uint8_t extras[64] = {};
  for (int g = 0; g < Groups; ++g) {
    std::uint8_t* shape = order + g * W;
    int j = 0;
    shape[j++] = static_cast<std::uint8_t>(g * W + sign);
    for (int digit = 0; digit < digits; ++digit) {
      if (j == point) shape[j++] = static_cast<std::uint8_t>(g * W + pointLane);
      shape[j++] = static_cast<std::uint8_t>(g * W + digit);
    }
    extras[g * W + sign] = 0x30;
    extras[g * W + pointLane] = 0x2E;
  }
  return {_mm512_load_si512(order), _mm512_load_si512(extras), EveryGroup(3ULL << sign, W),
          FirstLanes(outLength)};
}

template <int Groups>
QORV_AVX512 inline __m512i LoadGroups(const std::uint8_t* in, std::size_t stride) {
  if constexpr (Groups == 1) {
    return _mm512_loadu_si512(in);
  } else if constexpr (Groups == 2) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    return _mm512_inserti64x4(_mm512_castsi256_si512(first),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + stride)), 1);
  } else {
    const auto part = [&](int g) QORV_AVX512 {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + static_cast<std::size_t>(g) * stride));
    };
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(part(0)), part(1), 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(part(2)), part(3), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
  }
}

template <int Groups>
QORV_AVX512 inline void StoreGroups(std::uint8_t* out, std::size_t stride, __m512i v, bool wide,
                                    __mmask64 lanes) {
  if constexpr (Groups == 1) {
    StoreField(out, v, wide, lanes);
  } else if constexpr (Groups == 2) {
    const __m256i parts[2] = {_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1)};
    for (int g = 0; g < 2; ++g) {
      auto* at = reinterpret_cast<__m256i*>(out + static_cast<std::size_t>(g) * stride);
      if (wide) _mm256_storeu_si256(at, parts[g]);
      else _mm256_mask_storeu_epi8(at, static_cast<__mmask32>(lanes), parts[g]);
    }
  } else {
    const __m128i parts[4] = {_mm512_castsi512_si128(v), _mm512_extracti32x4_epi32(v, 1),
                              _mm512_extracti32x4_epi32(v, 2), _mm512_extracti32x4_epi32(v, 3)};
    for (int g = 0; g < 4; ++g) {
      auto* at = reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(g) * stride);
      if (wide) _mm_storeu_si128(at, parts[g]);
      else _mm_mask_storeu_epi8(at, static_cast<__mmask16>(lanes), parts[g]);
    }
  }
}

// The text of the fields of one register: their characters, the extras in their lanes, the
// negative sign where the field's sign lane (`signFrom` in each group) says so, put in order.
template <int Groups>
QORV_AVX512 inline __m512i GroupedTextOf(const TGroupedText<Groups>& text, __m512i chars,
                                         __mmask64 negative, int signFrom) {
  const __m512i withExtras = _mm512_mask_blend_epi8(text.ExtraLanes, chars, text.Extras);
  const __mmask64 minus = _cvtu64_mask64(_cvtmask64_u64(negative) << (TGroupedText<Groups>::W - 2 - signFrom));
  return _mm512_permutexvar_epi8(text.Order,
                                 _mm512_mask_mov_epi8(withExtras, minus, _mm512_set1_epi8(0x2D)));
}

// Flags each record of a register whose group holds a fault.
template <int Groups>
QORV_AVX512 inline void FlagGroups(std::uint8_t* careful, __mmask64 bad) {
  const std::uint64_t bits = _cvtmask64_u64(bad);
  if (bits == 0) return;
  constexpr int W = 64 / Groups;
  for (int g = 0; g < Groups; ++g) careful[g] |= ((bits >> (g * W)) & FirstLanes(W)) != 0;
}

// Runs `body(in, out, careful)` on the records of a batch `Groups` at a time from the first, and
// returns how many it did; the rest are fewer than a register's worth.
template <int Groups, typename TBody>
QORV_AVX512 inline std::size_t ForEachGroup(const TSegment& segment, const TRecordBatch& batch, TBody body) {
  const std::size_t whole = batch.Count - batch.Count % Groups;
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  for (std::size_t r = 0; r < whole; r += Groups)
    body(in + r * batch.InStride, out + r * batch.OutStride, batch.Careful + r);
  return whole;
}

// The records of a batch from `first` on, as a batch of their own.
inline TRecordBatch RestOf(const TRecordBatch& batch, std::size_t first) {
  TRecordBatch rest = batch;
  rest.In += first * batch.InStride;
  rest.Out += first * batch.OutStride;
  rest.Careful += first;
  rest.Count -= first;
  return rest;
}

template <int Groups, typename TLanes>
QORV_AVX512 void MapGroups(const TSegment& segment, const TRecordBatch& batch, std::size_t length,
                           TLanes lanes) {
  constexpr int W = 64 / Groups;
  const bool wide = segment.OutRoom >= W;
  const __mmask64 outLanes = FirstLanes(length);
  const std::size_t inStride = batch.InStride, outStride = batch.OutStride;
  const std::size_t done = ForEachGroup<Groups>(segment, batch, [&](const std::uint8_t* in, std::uint8_t* out,
                                                                   std::uint8_t*) QORV_AVX512 {
    StoreGroups<Groups>(out, outStride, lanes(LoadGroups<Groups>(in, inStride)), wide, outLanes);
  });
  const std::uint8_t* in = batch.In + segment.InOffset + done * inStride;
  std::uint8_t* out = batch.Out + segment.OutOffset + done * outStride;
  for (std::size_t r = done; r < batch.Count; ++r, in += inStride, out += outStride)
    MapBytes(in, length, out, WideStores(segment), lanes);
}

// The most records to a register that a field fits: `lanes` of input and sign-and-point room,
// and `outLength` bytes of text, in a group.
inline int GroupsFor(int lanes, int outLength) {
  for (int groups = 4; groups > 1; groups /= 2)
    if (lanes <= 64 / groups - 2 && outLength <= 64 / groups) return groups;
  return 1;
}

// The loops of this level (the table in Avx512Loops.cpp): text and kanji pairs in
// Avx512TextLoops.cpp, packed and zoned decimal in Avx512DecimalLoops.cpp, binary numbers in
// Avx512BinaryLoops.cpp, mixed fields in Avx512IbmMixedLoops.cpp.
void CopyLoop(const TSegment& segment, const TRecordBatch& batch);
void TranslateLoop(const TSegment& segment, const TRecordBatch& batch);
void KanjiToSjisLoop(const TSegment& segment, const TRecordBatch& batch);
void KanjiToEucLoop(const TSegment& segment, const TRecordBatch& batch);
void PackedStringLoop(const TSegment& segment, const TRecordBatch& batch);
void PackedZoneLoop(const TSegment& segment, const TRecordBatch& batch);
void PackedPackedLoop(const TSegment& segment, const TRecordBatch& batch);
void ZonedLoop(const TSegment& segment, const TRecordBatch& batch);
void BinaryLoop(const TSegment& segment, const TRecordBatch& batch);
void UnsignedBinaryLoop(const TSegment& segment, const TRecordBatch& batch);

}  // namespace qorv::avx512

#endif
