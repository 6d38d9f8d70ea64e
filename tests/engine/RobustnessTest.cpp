/*
 * Feeds the engine non-finite samples, side-chain values, enum values and rates, and out-of-range
 * threshold and make-up values. Each time it compares the result with a twin engine that got zeros
 * or no such calls. Most comparisons are bit-exact on both output channels and on the gain
 * reduction, frame by frame.
 */
#include "EngineTestSupport.h"

#include <climits>
#include <limits>

namespace
{

using EngineTest::oneSecond;

template <typename T>
class RobustnessTest : public ::testing::Test
{
protected:
    using Vca = EngineTest::Vca<T>;
    static constexpr T nan = std::numeric_limits<T>::quiet_NaN();
    static constexpr T inf = std::numeric_limits<T>::infinity();
};
TYPED_TEST_SUITE(RobustnessTest, EngineTest::SampleTypes);

TYPED_TEST(RobustnessTest, NonFiniteSampleIsTreatedAsSilence)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    const T nan = TestFixture::nan, inf = TestFixture::inf;
    const EngineTest::ProgramSignal signal(oneSecond);

    // Every few hundred frames one of L, R and the side chain (or all) is not finite.
    struct Bad
    {
        T left, right, sideChain;
    };
    // Each of the three inputs goes bad alone, and then in mixed combinations. The bursts are used
    // in turn.
    const Bad bursts[] = {{nan, T(0.3), T(0.3)}, {T(0.3), inf, T(0.3)}, {T(0.3), T(0.3), -inf},
                          {nan, -inf, inf},      {-inf, nan, nan},      {inf, inf, T(0.3)}};

    Vca poisoned, silenced;
    EngineTest::useBusySettings(poisoned);
    EngineTest::useBusySettings(silenced);

    for (int i = 0; i < signal.size(); ++i)
    {
        // The side chain toggles every 5000 frames, so bursts fall in both detector modes, about
        // twelve per stretch.
        const bool sideChain = (i / 5000) % 2 == 1;
        poisoned.setSideChain(sideChain);
        silenced.setSideChain(sideChain);

        T l1 = T(signal.left[i]), r1 = T(signal.right[i]), s1 = T(signal.sideChain[i]);
        T l2 = l1, r2 = r1, s2 = s1;

        // The first burst lands on frame 200 and the next ones every 397 frames after it. Frame
        // 200 takes bursts[0], frame 597 takes bursts[1], and the cycle wraps after six bursts.
        if (i % 397 == 200)
        {
            const Bad& bad = bursts[(i / 397) % std::size(bursts)];
            l1 = bad.left;
            r1 = bad.right;
            s1 = bad.sideChain;
            // The twin gets zero wherever the poisoned engine gets a non-finite value and keeps
            // the finite 0.3. Exact equality therefore means that a non-finite input behaves
            // exactly like silence.
            l2 = std::isfinite(l1) ? l1 : T(0);
            r2 = std::isfinite(r1) ? r1 : T(0);
            s2 = std::isfinite(s1) ? s1 : T(0);
        }

        poisoned.processStereo(l1, r1, s1);
        silenced.processStereo(l2, r2, s2);

        ASSERT_EQ(l1, l2) << "frame " << i;
        ASSERT_EQ(r1, r2) << "frame " << i;
        ASSERT_EQ(poisoned.getGainReduction(), silenced.getGainReduction()) << "frame " << i;
    }
}

TYPED_TEST(RobustnessTest, AfterANonFiniteBurstTheEngineCompressesAsIfItNeverHappened)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    const T nan = TestFixture::nan, inf = TestFixture::inf;
    const EngineTest::ProgramSignal signal(3 * oneSecond);

    for (const bool sideChain : {false, true})
    {
        SCOPED_TRACE(sideChain ? "side chain" : "signal");
        Vca burst, clean;
        for (Vca* engine : {&burst, &clean})
        {
            EngineTest::useBusySettings(*engine);
            engine->setSideChain(sideChain);
        }

        const T values[] = {nan, inf, -inf};
        // The engine gets 300 frames with nothing finite, through both the mono and the stereo
        // path. The three values rotate, so each input sees NaN and both infinities, and every
        // output must come out as exactly zero.
        for (int i = 0; i < 300; ++i)
        {
            T left = values[i % 3], right = values[(i + 1) % 3];
            burst.processMono(left, values[(i + 2) % 3]);
            burst.processStereo(left, right, values[(i + 2) % 3]);
            EXPECT_EQ(left, T(0));
            EXPECT_EQ(right, T(0));
        }

        double largestDifference = 0;
        for (int i = 0; i < signal.size(); ++i)
        {
            T l1 = T(signal.left[i]), r1 = T(signal.right[i]), l2 = l1, r2 = r1;
            const T s = T(signal.sideChain[i]);
            burst.processStereo(l1, r1, s);
            clean.processStereo(l2, r2, s);
            ASSERT_TRUE(std::isfinite(l1) && std::isfinite(r1)) << "frame " << i;

            // Gain reductions are compared only in the last second, after the detectors have had
            // two seconds to settle.
            if (i > 2 * oneSecond) // the detectors have settled
                largestDifference = std::max(
                    largestDifference, std::abs(double(burst.getGainReduction() - clean.getGainReduction())));
        }
        EXPECT_LT(largestDifference, 1e-3);
        // The final reduction must be below -1, which shows the engine still compresses after the
        // burst and is not stuck at no reduction.
        EXPECT_LT(burst.getGainReduction(), T(-1));
    }
}

TYPED_TEST(RobustnessTest, ValuesOutsideTheirListsAndUnusableRatesChangeNothing)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    const T nan = TestFixture::nan, inf = TestFixture::inf;
    const EngineTest::ProgramSignal signal(oneSecond);

    Vca abused, untouched;
    EngineTest::useBusySettings(abused);
    EngineTest::useBusySettings(untouched);

    // The test treats each of these values as outside every setting's list. This includes both
    // integer extremes, which the casts push straight into the enums.
    for (const int value : {17, 6, -1, INT_MAX, INT_MIN})
    {
        abused.setAttack(static_cast<typename Vca::AttackType>(value));
        abused.setRelease(static_cast<typename Vca::ReleaseType>(value));
        abused.setRatio(static_cast<typename Vca::RatioType>(value));
        abused.setHpfFrequency(static_cast<typename Vca::HpfFrequencyType>(value));
    }
    // The rates are zero, negative zero, negative and non-finite, and none of them may replace the
    // engine's rate.
    for (const float rate : {0.0f, -0.0f, -44100.0f, float(nan), float(inf), -float(inf)})
        abused.init(rate);
    for (const T decibels : {nan, inf, -inf})
    {
        abused.setThreshold(decibels);
        abused.setMakeUp(decibels);
    }

    // The comparison is bit-exact, so any setter that accepted one of the bad values would show up
    // at once.
    for (int i = 0; i < signal.size(); ++i)
    {
        T l1 = T(signal.left[i]), r1 = T(signal.right[i]), l2 = l1, r2 = r1;
        abused.processStereo(l1, r1, T(0));
        untouched.processStereo(l2, r2, T(0));
        ASSERT_EQ(l1, l2) << "frame " << i;
        ASSERT_EQ(r1, r2) << "frame " << i;
        ASSERT_EQ(abused.getGainReduction(), untouched.getGainReduction()) << "frame " << i;
    }
}

} // namespace
