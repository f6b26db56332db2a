// SPDX-License-Identifier: Apache-2.0
// The instruction-set levels of the vector loops: which one the processor has, which one a run
// uses, and how a lower one is forced.
#pragma once

#include <string_view>

namespace qorv {

// In rising order: each level's loops run on every processor that has the next one.
enum class TKernelLevel {
  Plain,   // byte loops, any processor; the reference for the others
  Avx2,    // 32-byte vectors with in-lane byte shuffles
  Avx512,  // 64-byte vectors with byte permutes across the register (AVX-512 VBMI)
};

// The best level this processor runs.
TKernelLevel ProcessorKernelLevel();

// The level the runs of this process use: the processor's best, or a lower one forced with the
// environment variable QORV_KERNELS=plain|avx2|avx512 (a higher one than the processor has, or
// any other value, leaves the processor's best). Settled at the first call.
TKernelLevel ActiveKernelLevel();

// "plain", "avx2", "avx512"; and back (false for any other text).
std::string_view KernelLevelName(TKernelLevel level);
bool ParseKernelLevel(std::string_view name, TKernelLevel& level);

}  // namespace qorv
