#include "CompressorStereo.h"
#include "EngineTestSupport.h"

#include <tuple>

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

/** Frames that `step` takes to cover `share` of a step change; it moves one block on by one frame
    and returns the share covered so far. */
template <typename Step>
int framesToCover(double share, Step step)
{
    for (int frames = 1; frames <= 1000000; ++frames)
        if (step() >= share)
            return frames;
    return -1;
}

TYPED_TEST(CompressorStereoTest, EveryBlockTakesItsTimeAtTheEngineRate)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    using Engine = CompressorStereo<T>;

    // A fresh engine runs at 44100 Hz with instant attack and release; init re-rates every block.
    Engine fresh, initialised;
    initialised.setAttack(Vca::Ms3);
    initialised.setRelease(Vca::Ms300);
    initialised.init(96000.0f);

    // Each row steps one block of a copy of the engine, from where both engines hold it before
    // their first frame (power 0, threshold 0, ratio 1, knee width 0, make-up 1, followers at 0),
    // to a value one unit away.
    struct Row
    {
        const char* block;
        double share, freshMs, initialisedMs;
        double (*step)(Engine&);
    };
    const Row rows[] = {
        {"level detector", 0.633, 0.5, 0.5, [](Engine& e) { return double(e.powerSmoother.step(T(1))); }},
        {"threshold", 0.99, 20, 20, [](Engine& e) { return double(e.thresholdSmoother.step(T(1))); }},
        {"ratio", 0.99, 20, 20, [](Engine& e) { return double(e.ratioSmoother.step(T(2))) - 1.0; }},
        {"knee width", 0.99, 20, 20, [](Engine& e) { return double(e.kneeWidthSmoother.step(T(1))); }},
        {"make-up", 0.99, 20, 20, [](Engine& e) { return double(e.makeUpSmoother.step(T(2))) - 1.0; }},
        {"attack", 0.99, 0, 3, [](Engine& e) { return double(e.gainFollower.step(T(1))); }},
        {"release", 0.99, 0, 300, [](Engine& e) { return -double(e.gainFollower.step(T(-1))); }},
        {"automatic release time, rising", 0.633, 100, 100,
         [](Engine& e) { return double(e.releaseFollower.step(T(1))); }},
        {"automatic release time, falling", 0.633, 10, 10,
         [](Engine& e) { return -double(e.releaseFollower.step(T(-1))); }},
        {"crest factor's mean power", 0.633, 200, 200,
         [](Engine& e)
         {
             e.crest.advance(T(1));
             return double(e.crest.mean);
         }},
    };

    for (const auto& row : rows)
    {
        for (const auto& [engine, rate, ms] :
             {std::tuple(&fresh, 44100.0, row.freshMs), std::tuple(&initialised, 96000.0, row.initialisedMs)})
        {
            SCOPED_TRACE(testing::Message() << row.block << " at " << rate << " Hz");
            Engine copy = *engine;

            // The time in frames, give or take one frame; a time of 0 follows in one step.
            const double frames = ms * rate / 1000.0;
            EXPECT_NEAR(framesToCover(row.share, [&] { return row.step(copy); }), std::max(1.0, frames),
                        1.0 + frames * 0.002);
        }
    }
}

TYPED_TEST(CompressorStereoTest, InitKeepsSmoothedValuesAndFollowersAndClearsFilterAndCrest)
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
    EXPECT_EQ(e.ratioSmoother.getValue(), ratio);
    EXPECT_EQ(e.makeUpSmoother.getValue(), makeUp);
    EXPECT_EQ(e.powerSmoother.getValue(), power);
    EXPECT_EQ(e.gainReduction, gainReduction);
    EXPECT_EQ(e.gainFollower.state, gainState);
    EXPECT_EQ(e.gainFollower.secondTimeMs, releaseMs);
    EXPECT_EQ(e.releaseFollower.state, releaseState);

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

    // Onset after silence: a crest factor of 39.44 dB, a target of 156.87 ms, which the release
    // time approaches from 0 ms by a 100 ms rise (63.3 % of the way in 100 ms).
    this->run(T(0.5), T(0.5), 1);
    const double firstStep = 156.87 * (1.0 - std::exp(-1.00239343 / (100.0 * 44.1)));
    EXPECT_NEAR(e.gainFollower.secondTimeMs, firstStep, firstStep * 1e-4);

    // A constant input drives the crest factor to 0 dB and the release toward 2400 ms.
    this->run(T(0.5), T(0.5), 3 * EngineTest::oneSecond);
    EXPECT_NEAR(e.gainFollower.secondTimeMs, 2400.0, 5.0);
}

} // namespace
