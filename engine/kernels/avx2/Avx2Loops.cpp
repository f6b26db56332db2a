// SPDX-License-Identifier: Apache-2.0
// The table of the AVX2 loops: 32 bytes per register, byte shuffles within each 16-byte half, so a
// 256-entry table is looked up one row of 16 at a time and a number field is put in order half by
// half. Text in Avx2TextLoops.cpp, numbers in Avx2NumberLoops.cpp, IBM host
// kanji in Avx2IbmKanjiLoops.cpp and Avx2IbmMixedLoops.cpp.

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "kernels/avx2/Avx2Target.h"

namespace qorv {

constexpr TLoopSlots Avx2Slots = {
    .Copy = avx2::CopyLoop,
    .Translate = avx2::TranslateLoop,
    .KanjiToSjis = avx2::KanjiToSjisLoop,
    .KanjiToEuc = avx2::KanjiToEucLoop,
    .PackedString = avx2::PackedStringLoop,
    .PackedZone = avx2::PackedZoneLoop,
    .PackedPacked = avx2::PackedPackedLoop,
    .LineEnd = plain::LineEndLoop,
    .Zoned = avx2::ZonedLoop,
    .Binary = avx2::BinaryLoop,
    .UnsignedBinary = avx2::UnsignedBinaryLoop,
    .IbmKanji = avx2::IbmKanjiLoop,
    .IbmMixed = avx2::IbmMixedLoop,
};

constinit const TSegmentLoops Avx2Loops = MakeSegmentLoops(Avx2Slots);

}  // namespace qorv

#else
namespace qorv {
const TSegmentLoops Avx2Loops = PlainLoops;
}  // namespace qorv
#endif
