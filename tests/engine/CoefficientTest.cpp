/*
 * Checks that onePoleCoefficient gives a one-pole smoother that covers the named share of a step
 * from 0 to 1 in the given time, and that a zero time or rate gives 1.
 */
#include "Coefficient.h"
#include "EngineTestSupport.h"

namespace
{

template <typename T>
class CoefficientTest : public ::testing::Test
{
};
TYPED_TEST_SUITE(CoefficientTest, EngineTest::SampleTypes);

TYPED_TEST(CoefficientTest, StepIsFollowedToItsFractionInTheGivenTime)
{
    using T = TypeParam;

    struct Case
    {
        double timeMs, sampleRate;
        Wendrake::LogConstant<T> logConstant;
        double fractionAfterTime;
    };
    // Rows cover both log constants and times from 0.5 ms, which is 24 frames at 48 kHz, to 100
    // ms.
    const Case cases[] = {
        {20.0, 44100.0, Wendrake::logConstant99Percent<T>, 0.99},
        {20.0, 96000.0, Wendrake::logConstant99Percent<T>, 0.99},
        {0.5, 48000.0, Wendrake::logConstant63Percent<T>, 0.633},
        {100.0, 44100.0, Wendrake::logConstant63Percent<T>, 0.633},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.timeMs);
        const T coefficient = Wendrake::onePoleCoefficient(T(c.timeMs), T(c.sampleRate), c.logConstant);

        T value = 0;
        // This is the time in frames; for example, 20 ms at 44100 Hz is 882 steps of value += (1 -
        // value) * coefficient.
        const int steps = int(std::lround(c.timeMs * 0.001 * c.sampleRate));
        for (int i = 0; i < steps; ++i)
            value += (T(1) - value) * coefficient;

        EXPECT_NEAR(value, c.fractionAfterTime, 1e-3);
    }
}

TYPED_TEST(CoefficientTest, ZeroTimeOrZeroRateFollowsInOneStep)
{
    using T = TypeParam;
    // A coefficient of 1 takes the value to its target in a single step.
    EXPECT_EQ(Wendrake::onePoleCoefficient(T(0), T(44100), Wendrake::logConstant99Percent<T>), T(1));
    EXPECT_EQ(Wendrake::onePoleCoefficient(T(20), T(0), Wendrake::logConstant99Percent<T>), T(1));
}

} // namespace
