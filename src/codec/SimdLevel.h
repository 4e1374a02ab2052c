#pragma once
// Which instruction set the picture kernels run with. Every kernel has a portable version
// (also the reference the vectorised ones are tested against) and, on x86-64, an AVX2 one
// chosen at run time when the processor has it.

namespace dl {

enum class SimdLevel { Portable, Avx2 };

// The best level this processor runs (Portable unless built for x86-64 and AVX2 is there).
SimdLevel bestSimdLevel();

}  // namespace dl

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DL_HAVE_AVX2_KERNELS 1
#define DL_AVX2 __attribute__((target("avx2")))
#else
#define DL_HAVE_AVX2_KERNELS 0
#define DL_AVX2
#endif
