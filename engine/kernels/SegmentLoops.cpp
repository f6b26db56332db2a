// SPDX-License-Identifier: Apache-2.0
// Choosing the table of loops by level.

#include "kernels/SegmentLoops.h"

namespace qorv {

const TSegmentLoops& SegmentLoopsFor(TKernelLevel level) {
  switch (level) {
    case TKernelLevel::Avx512: return Avx512Loops;
    case TKernelLevel::Avx2: return Avx2Loops;
    default: return PlainLoops;
  }
}

}  // namespace qorv
