/*
 * Tests the one-pole Smoother with a 20 ms time and the 99 % constant. The previous value starts
 * primed away from the current one. A step to an equal target moves nothing, and a moving value
 * ends exactly on its target instead of stalling short of it.
 */
#include "EngineTestSupport.h"
#include "Smoother.h"

namespace
{

using Wendrake::Smoother;

template <typename T>
class SmootherTest : public ::testing::Test
{
protected:
    // The test expects 99 % after 882 steps, which is 20 ms only at 44100 Hz. That is evidently
    // the rate a smoother gets before setSampleRate.
    static Smoother<T> make(T value) { return Smoother<T>(T(20), Wendrake::logConstant99Percent<T>, value); }
};
TYPED_TEST_SUITE(SmootherTest, EngineTest::SampleTypes);

TYPED_TEST(SmootherTest, RateSettingPrimesThePreviousValueAwayFromTheCurrentOne)
{
    using T = TypeParam;

    // The priming makes the previous value differ from the current value. Zero gets 1, and any
    // other value gets its own negation, so 0.25 gives -0.25.
    EXPECT_EQ(this->make(T(0)).getPreviousValue(), T(1));
    EXPECT_EQ(this->make(T(1)).getPreviousValue(), T(-1));

    auto smoother = this->make(T(0.25));
    smoother.setSampleRate(T(48000));
    EXPECT_EQ(smoother.getValue(), T(0.25));
    EXPECT_EQ(smoother.getPreviousValue(), T(-0.25));
    // A new rate keeps the time and the constant and recomputes only the coefficient.
    EXPECT_EQ(smoother.getCoefficient(),
              Wendrake::onePoleCoefficient(T(20), T(48000), Wendrake::logConstant99Percent<T>));
}

TYPED_TEST(SmootherTest, TargetEqualToTheValueMovesNothingAndIsRecordedAsPrevious)
{
    using T = TypeParam;
    auto smoother = this->make(T(0.25));

    EXPECT_EQ(smoother.step(T(0.25)), T(0.25));
    EXPECT_EQ(smoother.getPreviousValue(), T(0.25));
    EXPECT_EQ(smoother.step(T(0.25)), T(0.25));
    EXPECT_EQ(smoother.getPreviousValue(), T(0.25));
}

TYPED_TEST(SmootherTest, MovingValueSnapsExactlyOntoItsTarget)
{
    using T = TypeParam;
    auto smoother = this->make(T(0));

    // About 99 % of the way after 20 ms, as the coefficient rule promises.
    for (int i = 0; i < 882; ++i)
        smoother.step(T(1));
    EXPECT_NEAR(smoother.getValue(), 0.99, 1e-3);

    // A plain one-pole would stall one rounding step short of the target; the snap lands on it.
    for (int i = 0; i < EngineTest::oneSecond; ++i)
        smoother.step(T(1));
    // Exact equality is required here, because a plain one-pole would stay a rounding step short
    // of the target.
    EXPECT_EQ(smoother.getValue(), T(1));
    EXPECT_EQ(smoother.getPreviousValue(), T(1));
}

} // namespace
