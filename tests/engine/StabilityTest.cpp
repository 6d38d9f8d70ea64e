#include "EngineTestSupport.h"

#include <limits>
#include <type_traits>

namespace
{

template <typename T>
class StabilityTest : public ::testing::Test
{
protected:
    using Vca = EngineTest::Vca<T>;

    /** The settings the plug-in gives the engine, with its 20 Hz high-pass running. */
    static void usePluginSettings(Vca& engine)
    {
        engine.setSideChain(false);
        engine.setAttack(Vca::Ms0_1);
        engine.setRatio(Vca::Ratio2);
        engine.setRelease(Vca::Ms100);
        engine.setMakeUp(T(1));
        engine.setThreshold(T(-10));
        engine.setHpfFrequency(Vca::Hz20);
    }
};
TYPED_TEST_SUITE(StabilityTest, EngineTest::SampleTypes);

TYPED_TEST(StabilityTest, BoundedInputGivesBoundedOutputAtEveryEngineRate)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;

    // Every base rate a host may use, times every oversampling factor of the plug-in.
    const float baseRates[] = {8000.0f,  11025.0f, 16000.0f,  22050.0f,  32000.0f,  44100.0f, 48000.0f,
                               88200.0f, 96000.0f, 176400.0f, 192000.0f, 352800.0f, 384000.0f};

    for (const float baseRate : baseRates)
    {
        for (const int factor : {1, 2, 4, 8})
        {
            const float rate = baseRate * float(factor);
            SCOPED_TRACE(testing::Message() << "engine rate " << rate << " Hz");

            Vca engine;
            TestFixture::usePluginSettings(engine);
            engine.init(rate);

            // Noise at -20 dBFS and then full scale, 0.1 s of each: long enough for an unstable
            // high-pass to run away.
            std::mt19937 generator(11);
            std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
            const int frames = int(rate * 0.1f);
            T largest = 0;

            for (const float level : {0.1f, 1.0f})
            {
                for (int i = 0; i < frames; ++i)
                {
                    T left = T(level * noise(generator)), right = T(level * noise(generator));
                    engine.processStereo(left, right, T(0));
                    largest = std::max({largest, std::abs(left), std::abs(right)});
                }
            }

            EXPECT_TRUE(std::isfinite(largest));
            EXPECT_LT(largest, T(4));
            EXPECT_TRUE(std::isfinite(engine.getGainReduction()));
        }
    }
}

TYPED_TEST(StabilityTest, HugeFiniteSamplesLeaveNoTraceOnceTheReleaseHasRun)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    constexpr T largest = std::numeric_limits<T>::max();
    // The smallest magnitudes whose square, or whose mean over both channels squared, overflows.
    const T squareOverflows = std::sqrt(largest) * T(1.01);

    struct Frame
    {
        T left, right, sideChain;
    };
    const Frame hugeFrames[] = {
        {squareOverflows, T(0), T(0)},
        {T(0), -squareOverflows, T(0)},
        {T(0.5), T(0.5), squareOverflows},
        {largest, largest, T(0)},
        {-largest, largest, -largest},
        {T(1e20), T(1e20), T(1e20)},
        {squareOverflows / T(2), squareOverflows / T(2), T(0)},
    };

    for (const bool sideChain : {false, true})
    {
        SCOPED_TRACE(sideChain ? "side chain" : "signal");
        Vca hit, clean;
        for (Vca* engine : {&hit, &clean})
        {
            TestFixture::usePluginSettings(*engine);
            engine->setRelease(Vca::Auto);
            engine->setSideChain(sideChain);
            engine->init(48000.0f);
        }

        // A sine at -6 dBFS, hit by the huge frames for the first few milliseconds. The high-pass
        // rings down from them for a while: from the largest that double precision still takes
        // whole, about 1e154, it takes seconds longer than from float's 1e19.
        const int recoveryFrames = std::is_same_v<T, float> ? 48000 : 5 * 48000;
        double difference = 0;
        for (int i = 0; i < recoveryFrames + 48000; ++i)
        {
            const T x = T(0.5 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 48000.0));
            T l1 = x, r1 = x, s1 = x, l2 = x, r2 = x;

            if (i >= 100 && i < 100 + int(std::size(hugeFrames)) * 10 && i % 10 == 0)
            {
                const Frame& frame = hugeFrames[(i - 100) / 10];
                l1 = frame.left;
                r1 = frame.right;
                s1 = frame.sideChain;
            }

            hit.processStereo(l1, r1, s1);
            clean.processStereo(l2, r2, x);
            ASSERT_TRUE(std::isfinite(l1) && std::isfinite(r1)) << "frame " << i;
            ASSERT_TRUE(std::isfinite(hit.getGainReduction())) << "frame " << i;

            if (i > recoveryFrames)
                difference = std::max({difference, std::abs(double(l1 - l2)), std::abs(double(r1 - r2))});
        }
        EXPECT_LT(difference, 1e-3);
    }
}

TYPED_TEST(StabilityTest, InitBringsBackAnEngineAfterAnyInput)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    const T values[] = {std::numeric_limits<T>::max(), -std::numeric_limits<T>::max(),
                        std::numeric_limits<T>::infinity(), std::numeric_limits<T>::quiet_NaN(), T(1e30)};

    Vca engine;
    TestFixture::usePluginSettings(engine);
    engine.init(384000.0f * 8.0f);

    std::mt19937 generator(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int i = 0; i < 50000; ++i)
    {
        T left = i % 1000 == 0 ? values[(i / 1000) % 5] : T(noise(generator));
        T right = T(noise(generator));
        engine.processStereo(left, right, T(0));
    }

    engine.init(48000.0f);
    for (int i = 0; i < 48000; ++i)
    {
        T left = T(0.25 * noise(generator)), right = T(0.25 * noise(generator));
        engine.processStereo(left, right, T(0));
        ASSERT_TRUE(std::isfinite(left) && std::isfinite(right)) << "frame " << i;
        ASSERT_LT(std::abs(left), T(1)) << "frame " << i;
    }
}

TYPED_TEST(StabilityTest, HugeFrameThatOnlyTheSignalCarriesLeavesNoNaN)
{
    using T = TypeParam;
    using Vca = typename TestFixture::Vca;
    constexpr T largest = std::numeric_limits<T>::max();

    // A frame as large as T allows, on one channel, which the side chain does not hear: with
    // the make-up gain below 1 the frame itself fits, and the high-pass of that channel alone
    // overflows on the next frame.
    Vca engine;
    TestFixture::usePluginSettings(engine);
    engine.setSideChain(true);
    engine.setMakeUp(T(-6));
    engine.init(48000.0f);

    for (int i = 0; i < 4800; ++i)
    {
        const T x = T(0.5 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / 48000.0));
        T left = x, right = i == 100 ? largest : x;
        engine.processStereo(left, right, x);
        ASSERT_TRUE(std::isfinite(left) && std::isfinite(right)) << "frame " << i;
    }
}

} // namespace
