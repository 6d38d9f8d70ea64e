#include "EngineTestSupport.h"
#include "ExactEngine.h"

#include <iterator>
#include <limits>

namespace
{

using EngineTest::ExactEngine;
using EngineTest::Vca;

struct Setting
{
    const char* name;
    int ratio, attack, release;
    float thresholdDb;
    bool sideChain;
};

// Every ratio and release kind, soft and hard knee, the detector on the signal and on the side
// chain, with the high-pass off and on.
const Setting settings[] = {
    {"2:1, fixed release", 0, 2, 1, -30.0f, false}, {"4:1, automatic release", 1, 2, 5, -30.0f, false},
    {"10:1, side chain", 2, 0, 0, -24.0f, true},    {"20:1, automatic, side chain", 3, 4, 5, -40.0f, true},
    {"4:1 above the signal", 1, 5, 3, 0.0f, false},
};

template <typename T, typename Engine>
void apply(Engine& engine, const Setting& s, bool highPass)
{
    using V = Vca<T>;
    engine.setRatio(typename V::RatioType(s.ratio));
    engine.setAttack(typename V::AttackType(s.attack));
    engine.setRelease(typename V::ReleaseType(s.release));
    engine.setThreshold(T(s.thresholdDb));
    engine.setMakeUp(T(2));
    engine.setHpfFrequency(highPass ? V::Hz20 : V::Hz60);
}

/** The engine and the exact step, given the same setting at the same rate. */
template <typename T>
void prepareBoth(Vca<T>& engine, ExactEngine<T>& exact, const Setting& s, bool highPass, float rate)
{
    apply<T>(engine, s, highPass);
    apply<T>(exact.state, s, highPass);
    engine.setSideChain(s.sideChain);
    exact.state.sideChain = s.sideChain;
    engine.init(rate);
    exact.state.init(rate);
}

TEST(FastPath, FloatEngineStaysWithinOnePartIn1e5OfTheExactStep)
{
    const EngineTest::ProgramSignal signal(3 * EngineTest::oneSecond);

    // With the high-pass on, both run the same filter: the detector sees the same power, and
    // only the faster functions differ, as with it off. At the plug-in's 8x rate the release
    // coefficients are smallest, where a rounding step of the exponential weighs most.
    for (const float rate : {48000.0f, 384000.0f})
    {
        for (const bool highPass : {false, true})
        {
            for (const auto& s : settings)
            {
                SCOPED_TRACE(testing::Message()
                             << s.name << (highPass ? ", high-pass, " : ", ") << rate << " Hz");
                Vca<float> fast;
                ExactEngine<float> exact;
                prepareBoth(fast, exact, s, highPass, rate);

                double outputError = 0, reductionError = 0;
                for (int i = 0; i < signal.size(); ++i)
                {
                    float l1 = float(signal.left[i]), r1 = float(signal.right[i]), l2 = l1, r2 = r1;
                    const float side = float(signal.sideChain[i]);
                    fast.processStereo(l1, r1, side);
                    exact.process(l2, r2, side);

                    const auto relative = [](double a, double b)
                    { return std::abs(a - b) / std::max(1.0, std::abs(b)); };
                    outputError = std::max({outputError, relative(l1, l2), relative(r1, r2)});
                    reductionError = std::max(reductionError,
                                              relative(fast.getGainReduction(), exact.state.gainReduction));
                }
                EXPECT_LT(outputError, 1e-5);
                EXPECT_LT(reductionError, 1e-5);
            }
        }
    }
}

TEST(FastPath, DoubleEngineIsTheExactStepBitForBit)
{
    const EngineTest::ProgramSignal signal(EngineTest::oneSecond);

    for (const bool highPass : {false, true})
    {
        for (const auto& s : settings)
        {
            SCOPED_TRACE(testing::Message() << s.name << (highPass ? ", high-pass" : ""));
            Vca<double> engine;
            ExactEngine<double> exact;
            prepareBoth(engine, exact, s, highPass, 48000.0f);

            for (int i = 0; i < signal.size(); ++i)
            {
                double l1 = signal.left[i], r1 = signal.right[i], l2 = l1, r2 = r1;
                engine.processStereo(l1, r1, signal.sideChain[i]);
                exact.process(l2, r2, signal.sideChain[i]);
                ASSERT_EQ(l1, l2) << "frame " << i;
                ASSERT_EQ(r1, r2) << "frame " << i;
                ASSERT_EQ(engine.getGainReduction(), exact.state.gainReduction) << "frame " << i;
            }
        }
    }
}

} // namespace

namespace
{

template <typename T>
class BlockEntryTest : public ::testing::Test
{
};
TYPED_TEST_SUITE(BlockEntryTest, EngineTest::SampleTypes);

TYPED_TEST(BlockEntryTest, BlocksGiveWhatFrameByFrameCallsGive)
{
    using T = TypeParam;
    using V = Vca<T>;
    const EngineTest::ProgramSignal signal(EngineTest::oneSecond / 2);
    const int n = signal.size();
    constexpr T largest = std::numeric_limits<T>::max();

    struct Case
    {
        const char* name;
        void (*settings)(V&);
        bool hostile;
    };
    const Case cases[] = {
        {"busy", [](V& e) { EngineTest::useBusySettings(e); }, false},
        {"fixed release, hard knee, no high-pass",
         [](V& e)
         {
             EngineTest::useBusySettings(e);
             e.setRelease(V::Ms300);
             e.setRatio(V::Ratio2);
             e.setHpfFrequency(V::Hz60);
         },
         false},
        {"busy, with huge and non-finite frames", [](V& e) { EngineTest::useBusySettings(e); }, true},
        {"no high-pass, with huge and non-finite frames",
         [](V& e)
         {
             EngineTest::useBusySettings(e);
             e.setHpfFrequency(V::Hz185);
         },
         true},
    };

    for (const auto& c : cases)
    {
        for (const bool sideChain : {false, true})
        {
            for (const bool mono : {false, true})
            {
                SCOPED_TRACE(testing::Message() << c.name << (sideChain ? ", side chain" : ", signal")
                                                << (mono ? ", mono" : ", stereo"));
                V perFrame, perBlock;
                for (V* engine : {&perFrame, &perBlock})
                {
                    c.settings(*engine);
                    engine->setSideChain(sideChain);
                }

                std::vector<T> left(static_cast<size_t>(n)), right(left), side(left);
                for (int i = 0; i < n; ++i)
                {
                    left[size_t(i)] = T(signal.left[size_t(i)]);
                    right[size_t(i)] = T(signal.right[size_t(i)]);
                    side[size_t(i)] = T(signal.sideChain[size_t(i)]);
                }

                // Frames the step must refuse or clean, alone and in runs, on either channel.
                if (c.hostile)
                {
                    const T values[] = {largest,
                                        -largest,
                                        std::numeric_limits<T>::infinity(),
                                        std::numeric_limits<T>::quiet_NaN(),
                                        T(1e19),
                                        T(-3e18)};
                    for (int i = 1000; i < n; i += 1777)
                    {
                        for (int k = 0; k < 1 + i % 5; ++k)
                        {
                            const T value = values[size_t(i + k) % std::size(values)];
                            (k % 3 == 0 ? left : k % 3 == 1 ? right : side)[size_t(i + k)] = value;
                        }
                    }
                }
                auto blockLeft = left, blockRight = right;

                // Blocks of awkward lengths, with and without side-chain samples, and settings that
                // change between blocks, so that the smoothers move and settle again.
                int blockIndex = 0;
                for (int start = 0, length = 1; start < n; start += length, length = length * 3 % 1021 + 1)
                {
                    const int count = std::min(length, n - start);
                    const T* sideSamples = (start / 7) % 2 == 0 ? side.data() + start : nullptr;

                    if (++blockIndex % 9 == 0)
                    {
                        for (V* engine : {&perFrame, &perBlock})
                        {
                            engine->setThreshold(T(-20 - blockIndex % 20));
                            engine->setMakeUp(T(blockIndex % 7) - T(3));
                            engine->setRatio(typename V::RatioType(blockIndex % 4));
                        }
                    }

                    if (mono)
                    {
                        perBlock.processMonoBlock(blockLeft.data() + start, sideSamples, count);
                    }
                    else
                    {
                        perBlock.processStereoBlock(blockLeft.data() + start, blockRight.data() + start,
                                                    sideSamples, count);
                    }

                    for (int i = start; i < start + count; ++i)
                    {
                        const T s = sideSamples != nullptr ? side[size_t(i)] : T(0);
                        if (mono)
                        {
                            perFrame.processMono(left[size_t(i)], s);
                        }
                        else
                        {
                            perFrame.processStereo(left[size_t(i)], right[size_t(i)], s);
                        }
                    }
                    ASSERT_EQ(perBlock.getGainReduction(), perFrame.getGainReduction())
                        << "block at " << start;
                }

                EXPECT_EQ(blockLeft, left);
                if (!mono)
                {
                    EXPECT_EQ(blockRight, right);
                }
            }
        }
    }
}

} // namespace
