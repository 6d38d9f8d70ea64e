#include "CompressorStereo.h"
#include "EngineTestSupport.h"

namespace
{

using Wendrake::CompressorStereo;

template <typename T>
class CompressorStereoTest : public ::testing::Test
{
protected:
    using Vca = EngineTest::Vca<T>;

    void run(T left, T right, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            T l = left, r = right;
            engine.process(l, r, T(0));
        }
    }

    CompressorStereo<T> engine;
};
TYPED_TEST_SUITE(CompressorStereoTest, EngineTest::SampleTypes);

TYPED_TEST(CompressorStereoTest, ConstructedAt44100WithEveryBlockReady)
{
    using T = TypeParam;
    const auto& e = this->engine;
    const auto fast = Wendrake::logConstant99Percent<T>;
    const auto slow = Wendrake::logConstant63Percent<T>;

    EXPECT_NEAR(e.floorLinear, std::pow(10.0, -96.0 / 20.0), 1e-9);
    EXPECT_EQ(e.gainFollower.firstCoefficient, T(1));
    EXPECT_EQ(e.gainFollower.secondCoefficient, T(1));
    EXPECT_EQ(e.powerSmoother.getCoefficient(), Wendrake::onePoleCoefficient(T(0.5), T(44100), slow));
    EXPECT_EQ(e.powerSmoother.getPreviousValue(), T(1));
    EXPECT_EQ(e.ratioSmoother.getPreviousValue(), T(-1));
    EXPECT_EQ(e.thresholdSmoother.getCoefficient(), Wendrake::onePoleCoefficient(T(20), T(44100), fast));
    EXPECT_EQ(e.makeUpSmoother.getValue(), T(1));
    EXPECT_EQ(e.releaseFollower.firstCoefficient, Wendrake::onePoleCoefficient(T(100), T(44100), slow));
    EXPECT_EQ(e.releaseFollower.secondCoefficient, Wendrake::onePoleCoefficient(T(10), T(44100), slow));
    EXPECT_NEAR(-10.0 * std::log10(double(e.crest.coefficient)), 39.44, 0.01);
    EXPECT_EQ(e.highPass.type, Wendrake::BiquadType::HighPass);
    EXPECT_EQ(e.highPass.frequency, T(20));
    EXPECT_EQ(e.highPass.q, T(0.5));
    EXPECT_NE(e.highPass.channels[0].a1, T(0));
    EXPECT_FALSE(e.hpfEnabled);
    EXPECT_FALSE(e.autoRelease);
}

TYPED_TEST(CompressorStereoTest, SettersPlaceTheKneeWhereTheCurveSettles)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    auto& e = this->engine;

    struct Case
    {
        typename Vca::RatioType ratio;
        T threshold, low, high;
    };
    const Case cases[] = {
        {Vca::Ratio4, T(-20), T(-26), T(-14)},  {Vca::Ratio4, T(-30), T(-36), T(-24)},
        {Vca::Ratio10, T(-30), T(-42), T(-18)}, {Vca::Ratio20, T(-10), T(-28), T(8)},
        {Vca::Ratio2, T(-10), T(-10), T(-10)},
    };

    for (const auto& c : cases)
    {
        e.setRatio(c.ratio);
        e.setThreshold(c.threshold);
        EXPECT_EQ(e.kneeLow, c.low);
        EXPECT_EQ(e.kneeHigh, c.high);
    }
}

TYPED_TEST(CompressorStereoTest, SettingTablesReachTheirFields)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    auto& e = this->engine;

    e.setAttack(Vca::Ms0_3);
    EXPECT_EQ(e.gainFollower.firstTimeMs, T(0.3f));
    e.setAttack(Vca::Ms30);
    EXPECT_EQ(e.gainFollower.firstTimeMs, T(30));

    e.setRelease(Vca::Ms1200);
    EXPECT_EQ(e.gainFollower.secondTimeMs, T(1200));
    EXPECT_FALSE(e.autoRelease);

    e.setRatio(Vca::Ratio10);
    EXPECT_EQ(e.ratio, T(10));
    EXPECT_EQ(e.kneeWidth, T(24));

    e.setMakeUp(T(6));
    EXPECT_NEAR(e.makeUp, 1.99526, 1e-5);

    const std::pair<typename Vca::HpfFrequencyType, T> frequencies[] = {
        {Vca::Hz20, T(20)},   {Vca::Hz30, T(30)},   {Vca::Hz60, T(60)},
        {Vca::Hz105, T(105)}, {Vca::Hz125, T(125)}, {Vca::Hz185, T(185)},
    };
    for (const auto& [value, hz] : frequencies)
    {
        e.setHpfFrequency(value);
        EXPECT_EQ(e.highPass.frequency, hz);
        EXPECT_EQ(e.hpfEnabled, value == Vca::Hz20);
    }
}

TYPED_TEST(CompressorStereoTest, InitKeepsSmoothedValuesAndGainReductionAndClearsFilterAndCrest)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    auto& e = this->engine;
    e.setAttack(Vca::Ms1);
    e.setRelease(Vca::Auto);
    e.setRatio(Vca::Ratio4);
    e.setThreshold(T(-30));
    e.setMakeUp(T(2));
    e.setHpfFrequency(Vca::Hz20);
    this->run(T(0.5), T(0.4), 300); // smoothers half-way

    const T threshold = e.thresholdSmoother.getValue();
    const T ratio = e.ratioSmoother.getValue();
    const T makeUp = e.makeUpSmoother.getValue();
    const T power = e.powerSmoother.getValue();
    const T gainReduction = e.gainReduction;
    const T gainState = e.gainFollower.state;
    const T releaseMs = e.gainFollower.secondTimeMs;
    const T releaseState = e.releaseFollower.state;
    ASSERT_LT(gainReduction, T(-1));
    ASSERT_NE(threshold, T(-30));

    e.init(96000.0f);

    EXPECT_EQ(e.thresholdSmoother.getValue(), threshold);
    EXPECT_EQ(e.thresholdSmoother.getPreviousValue(), -threshold);
    EXPECT_EQ(e.ratioSmoother.getValue(), ratio);
    EXPECT_EQ(e.makeUpSmoother.getValue(), makeUp);
    EXPECT_EQ(e.powerSmoother.getValue(), power);
    EXPECT_EQ(e.gainReduction, gainReduction);
    EXPECT_EQ(e.gainFollower.state, gainState);
    EXPECT_EQ(e.releaseFollower.state, releaseState);

    const auto fast = Wendrake::logConstant99Percent<T>;
    EXPECT_EQ(e.makeUpSmoother.getCoefficient(), Wendrake::onePoleCoefficient(T(20), T(96000), fast));
    EXPECT_EQ(e.gainFollower.secondCoefficient, Wendrake::onePoleCoefficient(releaseMs, T(96000), fast));
    EXPECT_EQ(e.highPass.sampleRate, 96000.0f);
    EXPECT_EQ(e.crest.peak, T(0));
    EXPECT_EQ(e.crest.mean, T(0));
    for (const auto& channel : e.highPass.channels)
    {
        EXPECT_EQ(channel.x1, T(0));
        EXPECT_EQ(channel.y1, T(0));
    }
}

TYPED_TEST(CompressorStereoTest, AutomaticReleaseTargetFallsWithTheCrestFactor)
{
    using T = TypeParam;
    const std::pair<T, T> cases[] = {
        {T(-6), T(2400)}, {T(0), T(2400)}, {T(9), T(330)}, {T(39.44), T(156.87)}};

    for (const auto& [crestDb, targetMs] : cases)
        EXPECT_NEAR(this->engine.releaseTargetMs(crestDb), targetMs, 0.01) << crestDb;
}

TYPED_TEST(CompressorStereoTest, AutomaticReleaseStartsAtZeroAndHeadsFor157MsThen2400Ms)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    auto& e = this->engine;

    e.setRelease(Vca::Auto);
    EXPECT_TRUE(e.autoRelease);
    EXPECT_EQ(e.gainFollower.secondTimeMs, T(0));
    EXPECT_EQ(e.gainFollower.secondCoefficient, T(1));

    // Onset after silence: crest about 39 dB, target about 157 ms, approached from 0 ms.
    this->run(T(0.5), T(0.5), 1);
    const T releaseMs = e.gainFollower.secondTimeMs;
    EXPECT_EQ(releaseMs, e.releaseFollower.state);
    EXPECT_LT(releaseMs, T(0.1));
    EXPECT_NEAR(releaseMs / e.releaseFollower.firstCoefficient, 156.9, 0.2);

    // A constant input drives the crest factor to 0 dB and the release toward 2400 ms.
    this->run(T(0.5), T(0.5), 3 * EngineTest::oneSecond);
    EXPECT_NEAR(e.gainFollower.secondTimeMs, 2400.0, 5.0);
    EXPECT_EQ(e.gainFollower.secondCoefficient,
              Wendrake::onePoleCoefficient(e.gainFollower.secondTimeMs, T(44100),
                                           Wendrake::logConstant99Percent<T>));
}

} // namespace
