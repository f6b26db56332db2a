// SPDX-License-Identifier: Apache-2.0
// What the files of AVX2 loops share: the instruction sets their functions are compiled for
// (chosen at run time, so the rest of the program needs none of them), the moves of a field of up
// to a register, the map of a function over a segment's bytes, and the look-up of 32 bytes in a
// table of 256 one row of 16 at a time (byte shuffles stay within each 16-byte half).
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/SegmentLoops.h"

#define QORV_AVX2 __attribute__((target("avx2,bmi2")))

// The vector helpers never cross the boundary of a file.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace qorv::avx2 {

constexpr int Width = 32;

inline bool WideReads(const TRecordBatch& batch) { return batch.InPad >= Width; }
inline bool WideStores(const TSegment& segment) { return segment.OutRoom >= Width; }

// Exactly `length` bytes (at most 32), by two overlapping moves of the largest size that fits.
QORV_AVX2 inline void CopyShort(std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
  if (length >= 16) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + length - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length - 16), tail);
  } else if (length >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + length - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + length - 8, &tail, 8);
  } else if (length >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + length - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + length - 4, &tail, 4);
  } else if (length >= 2) {
    std::uint16_t head, tail;
    std::memcpy(&head, in, 2);
    std::memcpy(&tail, in + length - 2, 2);
    std::memcpy(out, &head, 2);
    std::memcpy(out + length - 2, &tail, 2);
  } else if (length == 1) {
    out[0] = in[0];
  }
}

// Stores the first `length` bytes of a register: whole where the record has room after the
// segment, else through a copy on the stack.
QORV_AVX2 inline void StoreField(std::uint8_t* out, __m256i v, bool wide, std::size_t length) {
  if (wide) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
  } else {
    alignas(32) std::uint8_t bytes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), v);
    CopyShort(out, bytes, length);
  }
}

QORV_AVX2 inline void StoreField(std::uint8_t* out, __m128i v, bool wide, std::size_t length) {
  if (wide) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  } else {
    alignas(16) std::uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), v);
    CopyShort(out, bytes, length);
  }
}

// Runs `lanes(v)` over `length` bytes: whole registers, then one over the last 32 bytes
// (overlapping what is done); a shorter segment takes one whole register where the batch has room
// to read and the record room to store it, else goes through the stack.
template <typename TLanes>
QORV_AVX2 inline void MapBytes(const std::uint8_t* in, std::size_t length, std::uint8_t* out,
                               bool wide, TLanes lanes) {
  std::size_t i = 0;
  for (; i + Width <= length; i += Width) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), lanes(v));
  }
  if (i == length) return;
  if (length >= Width) {
    const std::size_t last = length - Width;
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + last));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + last), lanes(v));
  } else if (wide) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), lanes(v));
  } else {
    alignas(32) std::uint8_t bytes[32] = {};
    CopyShort(bytes, in, length);
    StoreField(out, lanes(_mm256_load_si256(reinterpret_cast<const __m256i*>(bytes))), false, length);
  }
}

template <typename TLanes>
QORV_AVX2 inline void MapSegment(const TSegment& segment, const TRecordBatch& batch,
                                 std::size_t length, TLanes lanes) {
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  const bool wide = WideReads(batch) && WideStores(segment);
  for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride)
    MapBytes(in, length, out, wide, lanes);
}

// A table as two halves of eight rows of 16, bytes 00 to 7F and 80 to FF, telescoped: row k of a
// half is kept as the XOR of its rows k and k - 1 (row 0 as it is). A byte with bit 7 cleared and
// 16 k subtracted has bit 7 set again (and looks up zero) exactly when its row in the half is below
// k, so the XOR of the lookups with every k gives the byte's entry in its own row, at a subtract,
// a shuffle and an XOR per row. One subtract serves both halves; bit 7 of the byte picks between them at the
// end. A row the same as the row before costs nothing: the EBCDIC tables give a space for all of
// rows 0x to 3x.
struct TTableRows {
  // Row 0 first, then the rows that differ in both halves, in the low half only, in the high only.
  __m256i Low[8];   // the telescoped rows of bytes 00 to 7F, the same in both halves of a register
  __m256i High[8];  // of bytes 80 to FF
  __m256i Step[8];  // 16 k in every byte
  int BothEnd = 1, LowEnd = 1, Count = 1;
};

QORV_AVX2 inline void PrepareRows(const TDirectTable& table, TTableRows& rows) {
  const auto row = [&](int at) QORV_AVX2 {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data() + at));
  };
  __m128i low[8], high[8];
  int kinds[8];  // bit 0: the low row differs from zero, bit 1: the high row
  for (int k = 0; k < 8; ++k) {
    low[k] = _mm_xor_si128(row(16 * k), k > 0 ? row(16 * (k - 1)) : _mm_setzero_si128());
    high[k] = _mm_xor_si128(row(128 + 16 * k), k > 0 ? row(128 + 16 * (k - 1)) : _mm_setzero_si128());
    kinds[k] = (_mm_testz_si128(low[k], low[k]) ? 0 : 1) | (_mm_testz_si128(high[k], high[k]) ? 0 : 2);
  }
  int at = 0;
  const auto add = [&](int k) QORV_AVX2 {
    rows.Low[at] = _mm256_broadcastsi128_si256(low[k]);
    rows.High[at] = _mm256_broadcastsi128_si256(high[k]);
    rows.Step[at] = _mm256_set1_epi8(static_cast<char>(16 * k));
    ++at;
  };
  add(0);
  for (int kind : {3, 1, 2}) {
    for (int k = 1; k < 8; ++k)
      if (kinds[k] == kind) add(k);
    if (kind == 3) rows.BothEnd = at;
    if (kind == 1) rows.LowEnd = at;
  }
  rows.Count = at;
}

// Looks up `Count` registers (at most four) at once, so each row is loaded once for all.
template <int Count>
[[gnu::always_inline]] QORV_AVX2 inline void LookUp(__m256i* v, const TTableRows& rows) {
  __m256i cleared[Count], low[Count], high[Count];
#pragma GCC unroll 4
  for (int i = 0; i < Count; ++i) {
    cleared[i] = _mm256_and_si256(v[i], _mm256_set1_epi8(0x7F));
    low[i] = _mm256_shuffle_epi8(rows.Low[0], cleared[i]);
    high[i] = _mm256_shuffle_epi8(rows.High[0], cleared[i]);
  }
  const auto index = [&](int i, int k) QORV_AVX2 { return _mm256_sub_epi8(cleared[i], rows.Step[k]); };
  for (int k = 1; k < rows.BothEnd; ++k) {
#pragma GCC unroll 4
    for (int i = 0; i < Count; ++i) {
      const __m256i at = index(i, k);
      low[i] = _mm256_xor_si256(low[i], _mm256_shuffle_epi8(rows.Low[k], at));
      high[i] = _mm256_xor_si256(high[i], _mm256_shuffle_epi8(rows.High[k], at));
    }
  }
  for (int k = rows.BothEnd; k < rows.LowEnd; ++k) {
#pragma GCC unroll 4
    for (int i = 0; i < Count; ++i) low[i] = _mm256_xor_si256(low[i], _mm256_shuffle_epi8(rows.Low[k], index(i, k)));
  }
  for (int k = rows.LowEnd; k < rows.Count; ++k) {
#pragma GCC unroll 4
    for (int i = 0; i < Count; ++i) high[i] = _mm256_xor_si256(high[i], _mm256_shuffle_epi8(rows.High[k], index(i, k)));
  }
#pragma GCC unroll 4
  for (int i = 0; i < Count; ++i) v[i] = _mm256_blendv_epi8(low[i], high[i], v[i]);
}

// The loops of this level, one file per kind of field.
QORV_AVX2 void CopyLoop(const TSegment& segment, const TRecordBatch& batch);
QORV_AVX2 void TranslateLoop(const TSegment& segment, const TRecordBatch& batch);
QORV_AVX2 void KanjiToSjisLoop(const TSegment& segment, const TRecordBatch& batch);
QORV_AVX2 void KanjiToEucLoop(const TSegment& segment, const TRecordBatch& batch);
QORV_AVX2 void PackedStringLoop(const TSegment& segment, const TRecordBatch& batch);
QORV_AVX2 void PackedZoneLoop(const TSegment& segment, const TRecordBatch& batch);
QORV_AVX2 void PackedPackedLoop(const TSegment& segment, const TRecordBatch& batch);
QORV_AVX2 void ZonedLoop(const TSegment& segment, const TRecordBatch& batch);
QORV_AVX2 void BinaryLoop(const TSegment& segment, const TRecordBatch& batch);
QORV_AVX2 void UnsignedBinaryLoop(const TSegment& segment, const TRecordBatch& batch);

}  // namespace qorv::avx2

#endif
