/*
 * Tests a follower that moves its state toward each input. It uses one coefficient when the input
 * is above the state and another when it is below, and it rebuilds both when its rate or a time
 * changes.
 */
#include "Ballistics.h"
#include "EngineTestSupport.h"

#include <limits>

namespace
{

using Wendrake::Ballistics;

template <typename T>
class BallisticsTest : public ::testing::Test
{
protected:
    Ballistics<T> follower{T(10), T(100), Wendrake::logConstant99Percent<T>};
};
TYPED_TEST_SUITE(BallisticsTest, EngineTest::SampleTypes);

TYPED_TEST(BallisticsTest, RisingAndFallingInputsUseTheirOwnCoefficients)
{
    using T = TypeParam;
    auto& f = this->follower;
    // The 10 ms time gives the larger coefficient; if the two were equal, swapped coefficients
    // would go unnoticed.
    ASSERT_GT(f.firstCoefficient, f.secondCoefficient);

    struct Case
    {
        const char* name;
        T input, expected;
    };
    const Case cases[] = {
        {"rising", T(1), T(0.5) + T(0.5) * f.firstCoefficient},
        {"falling", T(0), T(0.5) - T(0.5) * f.secondCoefficient},
        {"equal", T(0.5), T(0.5)},
        {"NaN", std::numeric_limits<T>::quiet_NaN(), T(0.5)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from 0.5, so rising covers half the gap to 1 scaled by the first
        // coefficient, and a NaN input must leave the state at 0.5.
        f.state = T(0.5);
        EXPECT_EQ(f.step(c.input), c.expected);
        EXPECT_EQ(f.state, c.expected);
    }
}

TYPED_TEST(BallisticsTest, RateAndTimeChangesRecomputeCoefficientsAndKeepTheState)
{
    using T = TypeParam;
    auto& f = this->follower;
    const auto k = Wendrake::logConstant99Percent<T>;
    f.state = T(3);

    f.setRate(T(96000));
    EXPECT_EQ(f.state, T(3));
    EXPECT_EQ(f.firstCoefficient, Wendrake::onePoleCoefficient(T(10), T(96000), k));
    EXPECT_EQ(f.secondCoefficient, Wendrake::onePoleCoefficient(T(100), T(96000), k));

    // A time of 0 gives coefficient 1, so one step lands on the input.
    f.setSecondTime(T(0));
    EXPECT_EQ(f.secondCoefficient, T(1));
    EXPECT_EQ(f.step(T(1)), T(1));
    EXPECT_EQ(f.state, T(1));
}

} // namespace
