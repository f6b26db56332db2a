// SPDX-License-Identifier: Apache-2.0
// The table of the AVX-512 loops (with the byte permutes of VBMI): 64 bytes per register, any byte
// of it moved anywhere in one instruction, and stores under a byte mask where a segment ends close
// to the end of its output record. Text in Avx512TextLoops.cpp, packed and zoned decimal in
// Avx512DecimalLoops.cpp, binary numbers in Avx512BinaryLoops.cpp, IBM host mixed fields in
// Avx512IbmMixedLoops.cpp (host kanji pairs by the AVX2 gathers).

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "kernels/avx512/Avx512Target.h"

namespace qorv {

constexpr TLoopSlots Avx512Slots = {
    .Copy = avx512::CopyLoop,
    .Translate = avx512::TranslateLoop,
    .KanjiToSjis = avx512::KanjiToSjisLoop,
    .KanjiToEuc = avx512::KanjiToEucLoop,
    .PackedString = avx512::PackedStringLoop,
    .PackedZone = avx512::PackedZoneLoop,
    .PackedPacked = avx512::PackedPackedLoop,
    .LineEnd = plain::LineEndLoop,
    .Zoned = avx512::ZonedLoop,
    .Binary = avx512::BinaryLoop,
    .UnsignedBinary = avx512::UnsignedBinaryLoop,
    .IbmKanji = avx2::IbmKanjiLoop,
    .IbmMixed = avx512::IbmMixedLoop,
};

constinit const TSegmentLoops Avx512Loops = MakeSegmentLoops(Avx512Slots);

}  // namespace qorv

#else
namespace qorv {
const TSegmentLoops Avx512Loops = PlainLoops;
}  // namespace qorv
#endif
