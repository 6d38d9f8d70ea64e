/*
 * Checks, for each sample type, that processing with the high-pass off leaves the MXCSR
 * flush-to-zero and denormals-are-zero bits clear. It then checks that processing with the
 * high-pass on sets both and keeps them set. The other control bits must stay as the caller had
 * them.
 */
#include "EngineTestSupport.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{

template <typename T>
class FlushToZeroTest : public ::testing::Test
{
};
TYPED_TEST_SUITE(FlushToZeroTest, EngineTest::SampleTypes);

TYPED_TEST(FlushToZeroTest, HighPassSetsFlushToZeroAndDenormalsAreZeroAndLeavesThemSet)
{
#if defined(__SSE__)
    using T = TypeParam;
    constexpr unsigned int bits = 0x8040;
    constexpr unsigned int exceptionFlags = 0x3f; // sticky, raised by any arithmetic
    const unsigned int saved = _mm_getcsr();

    EngineTest::Vca<T> engine;
    T left = T(0.5), right = T(0.5);

    // Both bits are cleared first, so any that are set later were set by the engine. The caller's
    // MXCSR is restored before the expectations run, so a failing test still leaves the runner's
    // mode as it found it.
    _mm_setcsr(saved & ~bits);
    engine.processStereo(left, right, T(0));
    const unsigned int withoutHighPass = _mm_getcsr();

    engine.setHpfFrequency(EngineTest::Vca<T>::Hz20);
    engine.processStereo(left, right, T(0));
    const unsigned int withHighPass = _mm_getcsr();

    _mm_setcsr(saved);
    EXPECT_EQ(withoutHighPass & bits, 0u);
    EXPECT_EQ(withHighPass & bits, bits);
    EXPECT_EQ(withHighPass & ~(bits | exceptionFlags), saved & ~(bits | exceptionFlags));
#else
    GTEST_SKIP() << "no MXCSR on this processor";
#endif
}

} // namespace
