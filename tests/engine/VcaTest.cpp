/*
 * Runs each check once per sample type in EngineTest::SampleTypes, on a fresh Vca from the fixture
 * or one built in the test. Most checks drive a constant level through runConstant until the
 * detector and smoothers settle, then compare getGainReduction() with a soft-knee or hard-knee
 * curve worked out in decibels. Other checks step the threshold or ratio and sample the curve
 * after one frame and after 882 frames, or compare outputs bit for bit: a fresh engine against its
 * input, processMono against processStereo, and the high-pass on and off. The worked values imply
 * knee widths of 0 dB at 2:1, 12 dB at 4:1, 24 dB at 10:1 and 36 dB at 20:1, with slope 1 -
 * 1/ratio.
 */
#include "EngineTestSupport.h"

namespace
{

using EngineTest::gainOf;
using EngineTest::oneSecond;

template <typename T>
class VcaTest : public ::testing::Test
{
protected:
    using Vca = EngineTest::Vca<T>;

    /** Settles the engine on a constant level (both channels) and returns the output. */
    T settle(T amplitude, int frames = oneSecond)
    {
        // Both channels get the same level, so the detector hears that level with no loss from
        // summing; runConstant leaves the last output in left.
        T left = amplitude, right = amplitude;
        EngineTest::runConstant(engine, left, right, T(0), frames);
        return left;
    }

    // gtest builds a new fixture for each test, so every test starts from a fresh engine.
    Vca engine;
};
TYPED_TEST_SUITE(VcaTest, EngineTest::SampleTypes);

TYPED_TEST(VcaTest, FreshEnginePassesSamplesUnchanged)
{
    using T = TypeParam;
    const T samples[] = {T(0), T(0.5), T(-1), T(3.75), T(1e-20), T(-0.25)};

    for (const T x : samples)
    {
        T left = x, right = -x / T(2), mono = x;
        // The 0.9 passed as side chain must change nothing here, and even 3.75 gets no reduction
        // under the default settings.
        this->engine.processStereo(left, right, T(0.9));
        EXPECT_EQ(left, x);
        EXPECT_EQ(right, -x / T(2));
        EXPECT_EQ(this->engine.getGainReduction(), T(0));

        this->engine.processMono(mono, T(0));
        EXPECT_EQ(mono, x);
        EXPECT_EQ(this->engine.getGainReduction(), T(0));
    }
}

TYPED_TEST(VcaTest, GainComputerMeetsItsWorkedValues)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;

    struct Case
    {
        const char* name;
        typename Vca::RatioType ratio;
        double thresholdDb, levelDb, reductionDb;
    };
    // About -6.02 dB, so the 2:1 case expects 0.5 x (20 - 6.02) = 6.99 dB of reduction.
    const double halfDb = 20.0 * std::log10(0.5);
    // Soft-knee rows follow slope x (level - threshold + width/2)^2 / (2 x width): at the 4:1 knee
    // middle, 0.75 x 6^2 / 24 = 1.125 dB. The last row puts the floor 6 dB into the 36 dB knee
    // around -90, which is 0.95 x 12^2 / 72 = 1.9 dB.
    const Case cases[] = {
        {"2:1 on 0.5", Vca::Ratio2, -20, halfDb, 0.5 * (20.0 + halfDb)},
        {"2:1 just below", Vca::Ratio2, -20, -20.5, 0},
        {"4:1 knee middle", Vca::Ratio4, -20, -20, 1.125},
        {"4:1 knee top", Vca::Ratio4, -20, -14, 4.5},
        {"4:1 knee bottom", Vca::Ratio4, -20, -26, 0},
        {"4:1 above knee", Vca::Ratio4, -20, -8, 9},
        {"10:1 knee middle", Vca::Ratio10, -20, -20, 0.9 * 144.0 / 48.0},
        {"10:1 knee top", Vca::Ratio10, -30, -18, 0.9 * 12.0},
        {"20:1 above knee", Vca::Ratio20, -20, 0, 0.95 * 20.0},
        {"20:1 knee top", Vca::Ratio20, -10, 8, 0.95 * 18.0},
        {"silence reads as the floor", Vca::Ratio20, -50, -200, 0},
        {"floor inside a soft knee", Vca::Ratio20, -90, -200, 0.95 * 144.0 / 72.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vca engine;
        // A make-up of +3 dB, so the expected output below multiplies by gainOf(3) as well as by
        // the reduction.
        engine.setMakeUp(T(3));
        const T amplitude = T(gainOf(c.levelDb));

        // The curve at rest is the same whether the engine starts at the setting or arrives at it
        // from another ratio and threshold, over which its knee and straight line have moved.
        for (const bool arrives : {false, true})
        {
            SCOPED_TRACE(arrives ? "arriving from another setting" : "starting at the setting");
            T left = amplitude, right = amplitude;

            if (arrives)
            {
                // Adding 2 to the ratio index and wrapping at 4 picks a ratio other than c.ratio,
                // and the threshold sits 12 dB higher, so both the knee and the line must travel
                // to reach the case.
                engine.setRatio(typename Vca::RatioType((c.ratio + 2) % 4));
                engine.setThreshold(T(c.thresholdDb + 12));
                EngineTest::runConstant(engine, left, right, T(0), oneSecond / 4);
                // runConstant left the output in left and right, so the input level is restored
                // before the real run.
                left = right = amplitude;
            }

            engine.setRatio(c.ratio);
            engine.setThreshold(T(c.thresholdDb));
            EngineTest::runConstant(engine, left, right, T(0), oneSecond);

            EXPECT_NEAR(engine.getGainReduction(), -c.reductionDb, 2e-3);
            const double expected = double(amplitude) * gainOf(-c.reductionDb) * gainOf(3);
            // The relative bound follows the level down to the -200 dB case; the tiny absolute
            // term only keeps the bound above zero.
            EXPECT_NEAR(left, expected, expected * 3e-4 + 1e-30);
            EXPECT_EQ(right, left);
        }
    }
}

TYPED_TEST(VcaTest, ThresholdMovesTheWholeCurveOver20Ms)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    auto& engine = this->engine;

    // Knee: a level of -30 dB sits below the knee (-26 .. -14 dB) and enters it as the knee moves
    // with the smoothed threshold: after 20 ms the threshold has gone 99 % of its way, to -29.9 dB.
    engine.setRatio(Vca::Ratio4);
    engine.setThreshold(T(-20));
    this->settle(T(gainOf(-30)));
    EXPECT_EQ(engine.getGainReduction(), T(0));
    engine.setThreshold(T(-30));
    this->settle(T(gainOf(-30)), 1);
    EXPECT_EQ(engine.getGainReduction(), T(0));
    // 1 + 881 = 882 frames, which the test takes as the 20 ms over which the threshold covers 99 %
    // of its 10 dB step, to -29.9 dB. The knee then spans -35.9 .. -23.9 dB, and -30 dB lies 5.9
    // dB into it.
    this->settle(T(gainOf(-30)), 881);
    EXPECT_NEAR(engine.getGainReduction(), -0.75 * 5.9 * 5.9 / 24.0, 0.01);
    this->settle(T(gainOf(-30)));
    EXPECT_NEAR(engine.getGainReduction(), -1.125, 2e-3);

    // Straight line: a hard knee at -10 dB follows the smoothed threshold.
    engine.setRatio(Vca::Ratio2);
    engine.setThreshold(T(-20));
    this->settle(T(gainOf(-10)));
    EXPECT_NEAR(engine.getGainReduction(), -5.0, 2e-3);
    engine.setThreshold(T(-30));
    this->settle(T(gainOf(-10)), 1);
    // One sample after the step the smoothed threshold has hardly moved, so the reduction is still
    // close to 0.5 x (-10 + 20) = 5 dB.
    EXPECT_GT(engine.getGainReduction(), -5.1);
    this->settle(T(gainOf(-10)), 881);
    // 0.5 x (-10 + 29.9) = 9.95 dB once the threshold has reached -29.9 dB.
    EXPECT_NEAR(engine.getGainReduction(), -9.95, 0.02);
}

TYPED_TEST(VcaTest, RatioStepWidensTheKneeOver20Ms)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    auto& engine = this->engine;

    // A level 1 dB below the threshold: no reduction at the hard knee of 2:1, 0.78 dB inside the
    // 12 dB knee of 4:1 (-26 .. -14 dB), which opens from no width as the slope moves to 0.75.
    engine.setRatio(Vca::Ratio2);
    engine.setThreshold(T(-20));
    this->settle(T(gainOf(-21)));
    EXPECT_EQ(engine.getGainReduction(), T(0));
    engine.setRatio(Vca::Ratio4);
    this->settle(T(gainOf(-21)), 1);
    // The slope starts at 2:1's hard knee, so one sample later the 4:1 knee has almost no width
    // yet.
    EXPECT_GT(engine.getGainReduction(), -0.01);
    this->settle(T(gainOf(-21)));
    // -21 dB lies 5 dB into the settled knee (-26 .. -14 dB): 0.75 x 5^2 / 24 = 0.78 dB.
    EXPECT_NEAR(engine.getGainReduction(), -0.75 * 25.0 / 24.0, 2e-3);
}

TYPED_TEST(VcaTest, OnlyHz20RunsTheHighPassAndItsCornerIsAt20Hz)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    const double rate = 48000.0, pi = 3.14159265358979323846;

    for (const auto frequency : {Vca::Hz20, Vca::Hz30, Vca::Hz60, Vca::Hz105, Vca::Hz125, Vca::Hz185})
    {
        SCOPED_TRACE(frequency);
        Vca engine;
        engine.init(float(rate));
        engine.setHpfFrequency(frequency);

        // DC, then a 20 Hz tone, which a 20 Hz high-pass with a Q of 2/3 (q 0.5) passes at 2/3.
        T left = T(0.5), right = T(0.5);
        // One second of DC at 0.5 first: the 20 Hz high-pass must drain it to zero, and every
        // other setting must pass it exactly.
        EngineTest::runConstant(engine, left, right, T(0), int(rate));
        double largestTone = 0;
        bool toneUntouched = true;
        for (int i = 0; i < 2 * int(rate); ++i)
        {
            const T x = T(0.5 * std::sin(2.0 * pi * 20.0 * i / rate));
            T l = x, r = x;
            engine.processStereo(l, r, T(0));
            toneUntouched = toneUntouched && l == x && r == x;
            // Peaks count only from the second second on, after the filter's response to the
            // tone's start has died away.
            if (i >= int(rate))
                largestTone = std::max(largestTone, std::abs(double(l)));
        }

        if (frequency == Vca::Hz20)
        {
            EXPECT_NEAR(left, 0.0, 1e-3);
            EXPECT_NEAR(largestTone, 0.5 * 2.0 / 3.0, 0.5 * 0.01);
        }
        else
        {
            EXPECT_EQ(left, T(0.5));
            // Outside Hz20 the tone must pass bit for bit, not merely close.
            EXPECT_TRUE(toneUntouched);
        }
    }
}

TYPED_TEST(VcaTest, SideChainAloneDrivesTheDetector)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;

    struct Case
    {
        const char* name;
        T signal, sideChain;
        bool compresses;
    };
    const Case cases[] = {
        {"silent side chain, loud signal", T(0.9), T(0), false},
        {"loud side chain, quiet signal", T(0.001), T(0.9), true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vca engine;
        engine.setSideChain(true);
        engine.setRatio(Vca::Ratio20);
        // At 20:1 and -40 dB, a 0.9 side chain (-0.9 dB) is 39.1 dB over, for about 0.95 x 39.1 =
        // 37 dB of reduction, clear of the -30 dB check.
        engine.setThreshold(T(-40));
        T left = c.signal, right = c.signal;
        EngineTest::runConstant(engine, left, right, c.sideChain, 1000);

        if (c.compresses)
            EXPECT_LT(engine.getGainReduction(), T(-30));
        else
        {
            EXPECT_EQ(engine.getGainReduction(), T(0));
            // The loud signal passes unchanged because only the silent side chain reaches the
            // detector.
            EXPECT_EQ(left, c.signal);
        }
    }
}

TYPED_TEST(VcaTest, SignalOnOneChannelIsHeardSixDbLower)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    auto& engine = this->engine;
    engine.setRatio(Vca::Ratio2);
    engine.setThreshold(T(-30));

    T left = T(0.5), right = T(0);
    EngineTest::runConstant(engine, left, right, T(0), oneSecond);

    // Left 0.5 and right 0 are heard as 0.25, the mean of the channels, which is about -12.04 dB.
    // At 2:1 with a -30 dB threshold that gives 0.5 x 17.96 = 8.98 dB of reduction.
    const double heardDb = 20.0 * std::log10(0.25);
    EXPECT_NEAR(engine.getGainReduction(), -0.5 * (heardDb + 30.0), 2e-3);
    // A silent channel stays exactly zero whatever the gain.
    EXPECT_EQ(right, T(0));
}

TYPED_TEST(VcaTest, ProcessMonoEqualsTheLeftOfProcessStereoOnACopy)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    const EngineTest::ProgramSignal signal(2 * oneSecond);

    Vca mono, stereo;
    EngineTest::useBusySettings(mono);
    EngineTest::useBusySettings(stereo);

    for (int i = 0; i < signal.size(); ++i)
    {
        // Side chain switches on and off every 10000 frames, so both engines also pass through the
        // switch between detector inputs.
        const bool sideChain = (i / 10000) % 2 == 1;
        mono.setSideChain(sideChain);
        stereo.setSideChain(sideChain);

        T x = T(signal.left[i]), left = x, right = x;
        const T s = T(signal.sideChain[i]);
        mono.processMono(x, s);
        stereo.processStereo(left, right, s);

        // Exact equality: with both channels equal, mono must follow the same arithmetic as the
        // left of stereo.
        ASSERT_EQ(x, left) << "frame " << i;
        ASSERT_EQ(mono.getGainReduction(), stereo.getGainReduction()) << "frame " << i;
    }
}

TYPED_TEST(VcaTest, InitKeepsTheGainReduction)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    auto& engine = this->engine;
    engine.setRatio(Vca::Ratio2);
    engine.setThreshold(T(-20));
    this->settle(T(0.5));
    const T reduction = engine.getGainReduction();
    ASSERT_LT(reduction, T(-6));

    // A new rate must not reset the follower: the reduction read back is identical.
    engine.init(96000.0f);
    EXPECT_EQ(engine.getGainReduction(), reduction);

    // Nothing was smoothed back to its start: the next sample keeps compressing as before.
    this->settle(T(0.5), 1);
    // The next sample at 96 kHz still compresses as before, within 2e-3 dB.
    EXPECT_NEAR(engine.getGainReduction(), reduction, 2e-3);
}

} // namespace
