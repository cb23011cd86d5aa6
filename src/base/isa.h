// TAV_CLONES before a function definition compiles the function once for AVX2 and
// once for the base instruction set; the loader picks the version the processor
// runs. The loops of such functions are written so that the compiler vectorises
// them. Elsewhere than on x86-64 (or without the attribute) it is the plain function.
#pragma once

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define TAV_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef TAV_CLONES
#define TAV_CLONES
#endif
