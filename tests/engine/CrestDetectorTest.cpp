/*
 * Tests a crest detector that tracks a decaying peak and a mean of power with one 200 ms
 * coefficient and reports their ratio in dB.
 */
#include "CrestDetector.h"
#include "EngineTestSupport.h"

namespace
{

using Wendrake::CrestDetector;

template <typename T>
class CrestDetectorTest : public ::testing::Test
{
protected:
    CrestDetector<T> crest{T(200)};
};
TYPED_TEST_SUITE(CrestDetectorTest, EngineTest::SampleTypes);

TYPED_TEST(CrestDetectorTest, SignalAfterSilenceStartsNear39DbAndDecaysTowardZero)
{
    using T = TypeParam;
    auto& crest = this->crest;

    const T onset = crest.step(T(0.25));
    EXPECT_EQ(crest.peak, T(0.25));
    EXPECT_EQ(crest.mean, T(0.25) * crest.coefficient);
    // On the first step the peak is the power and the mean is power times the coefficient, so the
    // ratio in dB is -10 log10(coefficient), whatever the power.
    EXPECT_NEAR(onset, -10.0 * std::log10(double(crest.coefficient)), 1e-3);
    EXPECT_NEAR(onset, 39.44, 0.01);

    T later = onset;
    // Two seconds are ten 200 ms time constants, so the mean reaches the peak and the ratio nears
    // 0 dB.
    for (int i = 0; i < 2 * EngineTest::oneSecond; ++i)
        later = crest.step(T(0.25));
    EXPECT_LT(later, 0.01);
    EXPECT_GE(later, 0);
}

TYPED_TEST(CrestDetectorTest, SilenceKeepsTheCrestFactorAtZero)
{
    using T = TypeParam;
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(this->crest.step(T(0)), T(0));
    EXPECT_EQ(this->crest.mean, T(0));
}

TYPED_TEST(CrestDetectorTest, RateSettingClearsPeakAndMean)
{
    using T = TypeParam;
    auto& crest = this->crest;
    crest.step(T(1));

    crest.setRate(48000.0f);
    EXPECT_EQ(crest.peak, T(0));
    EXPECT_EQ(crest.mean, T(0));
    // 200 ms at 48 kHz is 9600 frames.
    const double expected = 1.0 - std::exp(-1.00239343 / (200.0 * 48.0));
    EXPECT_NEAR(crest.coefficient, expected, expected * 1e-3);

    crest.setRate(0.0f);
    EXPECT_EQ(crest.coefficient, T(1));
}

} // namespace
