#pragma once

#include "InternalVisibility.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__aarch64__)
#include <cstdint>
#endif

namespace Wendrake
{

/** Sets flush-to-zero and denormals-are-zero on the calling thread and leaves them set.
    Every other bit of the floating-point mode is kept. */
WENDRAKE_INTERNAL inline void enableFlushToZero()
{
#if defined(__SSE__)
    // Writing the control register costs far more than reading it: write only when needed.
    const unsigned int mode = _mm_getcsr();
    if ((mode & 0x8040u) != 0x8040u)
        _mm_setcsr(mode | 0x8040u);
#elif defined(__aarch64__)
    std::uint64_t fpcr;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    if ((fpcr & (std::uint64_t{1} << 24)) == 0)
        __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr | (std::uint64_t{1} << 24)));
#endif
}

} // namespace Wendrake
