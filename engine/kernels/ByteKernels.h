// SPDX-License-Identifier: Apache-2.0
// The bulk loops of the character ranges on a caller's buffers: bytes through a 256-entry table,
// and JIS kanji pairs into Shift_JIS. They run the segment loops of the active kernel level and
// touch nothing outside the bytes they are given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fields/CodeTables.h"

namespace qorv {

// `in` and `out` must not overlap.
void TranslateBytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                    const TDirectTable& table);

// Translates `records` records of `length` bytes lying one after the other in `in`, writing each
// at a distance of `outStride` bytes from the one before (outStride >= length); the bytes between
// the output records are not touched.
void TranslateRecords(const std::uint8_t* in, std::size_t length, std::size_t records,
                      std::uint8_t* out, std::size_t outStride, const TDirectTable& table);

// Converts count / 2 pairs (count even), each byte ANDed with inputMask first.
void JisToSjisBytes(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                    std::uint8_t inputMask);

// The plain loops, also the reference that the vector loops are tested against.
void TranslateBytesPlain(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                         const TDirectTable& table);
void JisToSjisBytesPlain(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                         std::uint8_t inputMask);

// Whether the vector loops are in use on this processor.
bool VectorKernelsInUse();

}  // namespace qorv
