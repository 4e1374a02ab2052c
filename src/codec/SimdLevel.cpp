/*
 * Picks the kernels' instruction set, asking the processor about AVX2 once, on x86-64 builds only.
 */
#include "codec/SimdLevel.h"

namespace dl {

SimdLevel bestSimdLevel() {
#if DL_HAVE_AVX2_KERNELS
    static const SimdLevel level =
        __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Portable;
    return level;
#else
    return SimdLevel::Portable;
#endif
}

}  // namespace dl
