// The table of the AVX2 loops: 32 bytes per register, byte shuffles within each 16-byte half, so a
// 256-entry table is looked up one row of 16 at a time and a number field is put in order half by
// half. Text in Avx2TextLoops.cpp, numbers in Avx2NumberLoops.cpp, IBM host
// kanji in Avx2IbmKanjiLoops.cpp and Avx2IbmMixedLoops.cpp.

#include "kernels/SegmentLoops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "kernels/avx2/Avx2Target.h"

namespace qorv {

const TSegmentLoops Avx2Loops = {{
    avx2::CopyLoop,
    avx2::TranslateLoop,
    avx2::KanjiToSjisLoop,
    avx2::KanjiToEucLoop,
    avx2::PackedStringLoop,
    avx2::PackedZoneLoop,
    avx2::PackedPackedLoop,
    plain::LineEndLoop,
    avx2::ZonedLoop,
    avx2::BinaryLoop,
    avx2::UnsignedBinaryLoop,
    avx2::IbmKanjiLoop,
    avx2::IbmMixedLoop,
}};

}  // namespace qorv

#else
namespace qorv {
const TSegmentLoops Avx2Loops = PlainLoops;
}  // namespace qorv
#endif
