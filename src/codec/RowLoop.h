#pragma once
// Marks a plain row loop to be compiled twice, for AVX2 machines and for the baseline; the
// loader picks the one the processor runs.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define DL_ROW_LOOP __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define DL_ROW_LOOP
#endif
