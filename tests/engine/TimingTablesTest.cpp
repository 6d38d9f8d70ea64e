#include "CompressorStereo.h"
#include "EngineTestSupport.h"

namespace
{

/** Measures the gain follower's times through the whole engine. The detector hears a constant
    side-chain level: a threshold far above it leaves it uncompressed, a lower one puts it inside
    the soft knee of Ratio20. The curve follows the smoothed threshold, so each step of the
    threshold also puts its smoother at the new value: the target gain reduction then steps in one
    sample, and the follower alone shapes what comes out. */
template <typename T>
struct FollowerProbe
{
    using Vca = EngineTest::Vca<T>;
    static constexpr float rate = 48000.0f;
    static constexpr T sideChainLevel = T(0.1);  // -20 dB
    static constexpr T thresholdOutside = T(40); // knee 22..58 dB: no reduction
    static constexpr T thresholdInside = T(-20); // knee -38..-2 dB: 4.275 dB of reduction

    Wendrake::CompressorStereo<T> engine;

    FollowerProbe()
    {
        engine.setHpfFrequency(Vca::Hz30);
        engine.setRatio(Vca::Ratio20);
        engine.sideChain = true;
        engine.setThreshold(thresholdOutside);
        engine.init(rate);
    }

    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            T left = T(0.5), right = T(0.5);
            engine.process(left, right, sideChainLevel);
        }
    }

    /** Frames after a threshold step until the gain reduction has covered 99 % of its way. */
    int framesToCover99Percent(T newThreshold, T from, T to)
    {
        engine.setThreshold(newThreshold);
        engine.thresholdSmoother =
            Wendrake::Smoother<T>(T(20), Wendrake::logConstant99Percent<T>, newThreshold, T(rate));

        for (int frames = 1; frames < 10 * int(rate); ++frames)
        {
            run(1);
            const T reduction = -engine.gainReduction;
            if (std::abs(reduction - to) <= T(0.01) * std::abs(to - from))
                return frames;
        }
        return -1;
    }
};
template <typename T>
class TimingTablesTest : public ::testing::Test
{
};
TYPED_TEST_SUITE(TimingTablesTest, EngineTest::SampleTypes);

TYPED_TEST(TimingTablesTest, EveryAttackAndReleaseRowHasItsTime)
{
    using T = TypeParam;
    using Probe = FollowerProbe<T>;
    using Vca = typename Probe::Vca;
    const T fullReduction = T(0.95 * 0.25 * 18); // (1 - 1/20) x (18 / 36 x 0.5) x 18 dB

    struct Row
    {
        typename Vca::AttackType attack;
        typename Vca::ReleaseType release;
        double attackMs, releaseMs;
    };
    // Each row pairs one attack with one release; Auto releases, after a steady side chain whose
    // crest factor has fallen to 0 dB, with the longest time.
    const Row rows[] = {
        {Vca::Ms0_1, Vca::Ms100, 0.1, 100}, {Vca::Ms0_3, Vca::Ms300, 0.3, 300},
        {Vca::Ms1, Vca::Ms600, 1, 600},     {Vca::Ms3, Vca::Ms1200, 3, 1200},
        {Vca::Ms10, Vca::Ms2400, 10, 2400}, {Vca::Ms30, Vca::Auto, 30, 2400},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "attack " << row.attackMs << " ms, release " << row.releaseMs << " ms");
        Probe probe;
        probe.engine.setAttack(row.attack);
        probe.engine.setRelease(row.release);
        probe.run(3 * int(Probe::rate)); // detector, smoothers and crest factor settle

        // 99 % of a step takes the row's time: frames = time x rate, give or take one frame.
        const double attackFrames = row.attackMs * 48.0;
        EXPECT_NEAR(probe.framesToCover99Percent(Probe::thresholdInside, T(0), fullReduction), attackFrames,
                    1.0 + attackFrames * 0.002);

        probe.run(int(Probe::rate) / 5);
        ASSERT_NEAR(-probe.engine.gainReduction, fullReduction, 1e-3);

        const double releaseFrames = row.releaseMs * 48.0;
        EXPECT_NEAR(probe.framesToCover99Percent(Probe::thresholdOutside, fullReduction, T(0)), releaseFrames,
                    1.0 + releaseFrames * 0.002);
    }
}

} // namespace
