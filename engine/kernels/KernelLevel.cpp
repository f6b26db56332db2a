// SPDX-License-Identifier: Apache-2.0
// Processor features and the QORV_KERNELS override.

#include "KernelLevel.h"

#include <cstdlib>

namespace qorv {

// Tries the levels from widest to narrowest and keeps the first whose features are all present: a
// processor with avx512f but not avx512vbmi drops to the AVX2 test. The answer is computed once
// per process.
TKernelLevel ProcessorKernelLevel() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const TKernelLevel level = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi") &&
        __builtin_cpu_supports("bmi2"))
      return TKernelLevel::Avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2"))
      return TKernelLevel::Avx2;
    return TKernelLevel::Plain;
  }();
  return level;
#else
  return TKernelLevel::Plain;
#endif
}

TKernelLevel ActiveKernelLevel() {
  // The environment is read only on the first call; changing QORV_KERNELS afterwards has no
  // effect.
  static const TKernelLevel level = [] {
    const TKernelLevel best = ProcessorKernelLevel();
    const char* forced = std::getenv("QORV_KERNELS");
    TKernelLevel wanted{};
    // The override can only lower the level: avx512 asked of an AVX2 processor still gives AVX2,
    // and an unknown name is ignored. This relies on the enumerators rising from Plain to Avx512.
    if (forced != nullptr && ParseKernelLevel(forced, wanted) && wanted < best) return wanted;
    return best;
  }();
  return level;
}

std::string_view KernelLevelName(TKernelLevel level) {
  switch (level) {
    case TKernelLevel::Avx2: return "avx2";
    case TKernelLevel::Avx512: return "avx512";
    default: return "plain";
  }
}

bool ParseKernelLevel(std::string_view name, TKernelLevel& level) {
  // Matching against KernelLevelName keeps both directions in step. The match is exact, and on
  // failure level is left unchanged.
  for (TKernelLevel candidate : {TKernelLevel::Plain, TKernelLevel::Avx2, TKernelLevel::Avx512}) {
    if (name == KernelLevelName(candidate)) {
      level = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace qorv
