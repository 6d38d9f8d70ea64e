#include "EngineTestSupport.h"
#include "ExactEngine.h"

#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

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

/** The settings of a block-entry case, and whether its input carries frames that the step must
    refuse or clean. */
struct BlockCase
{
    const char* name;
    enum Setting
    {
        Busy,
        FixedReleaseHardKneeNoHighPass,
        NoHighPass
    } setting;
    bool hostile;
};

const BlockCase blockCases[] = {
    {"Busy", BlockCase::Busy, false},
    {"FixedReleaseHardKneeNoHighPass", BlockCase::FixedReleaseHardKneeNoHighPass, false},
    {"BusyWithHugeAndNonFiniteFrames", BlockCase::Busy, true},
    {"NoHighPassWithHugeAndNonFiniteFrames", BlockCase::NoHighPass, true},
};

template <typename T>
void applySetting(Vca<T>& engine, BlockCase::Setting setting)
{
    EngineTest::useBusySettings(engine);
    if (setting == BlockCase::FixedReleaseHardKneeNoHighPass)
    {
        engine.setRelease(Vca<T>::Ms300);
        engine.setRatio(Vca<T>::Ratio2);
        engine.setHpfFrequency(Vca<T>::Hz60);
    }
    else if (setting == BlockCase::NoHighPass)
    {
        engine.setHpfFrequency(Vca<T>::Hz185);
    }
}

/** Half a second of the program signal in T; a hostile input has frames that the step must refuse
    or clean, alone and in runs, on either channel and on the side chain. */
template <typename T>
struct BlockInput
{
    std::vector<T> left, right, side;

    explicit BlockInput(bool hostile)
    {
        const EngineTest::ProgramSignal signal(EngineTest::oneSecond / 2);
        for (int i = 0; i < signal.size(); ++i)
        {
            left.push_back(T(signal.left[size_t(i)]));
            right.push_back(T(signal.right[size_t(i)]));
            side.push_back(T(signal.sideChain[size_t(i)]));
        }

        if (!hostile)
            return;

        constexpr T largest = std::numeric_limits<T>::max();
        const T values[] = {
            largest, -largest, std::numeric_limits<T>::infinity(), std::numeric_limits<T>::quiet_NaN(),
            T(1e19), T(-3e18)};
        for (int i = 1000; i < size(); i += 1777)
        {
            for (int k = 0; k < 1 + i % 5; ++k)
            {
                const T value = values[size_t(i + k) % std::size(values)];
                (k % 3 == 0 ? left : k % 3 == 1 ? right : side)[size_t(i + k)] = value;
            }
        }
    }

    int size() const { return int(left.size()); }
};

/** Runs one engine a block at a time and another frame by frame over the same input: blocks of
    awkward lengths, with and without side-chain samples, and settings that change between blocks,
    so that the smoothers move and settle again. The two must agree bit for bit. */
template <typename T>
void expectBlocksGiveWhatFramesGive(const BlockCase& c, bool sideChain, bool mono)
{
    using V = Vca<T>;
    V perFrame, perBlock;
    for (V* engine : {&perFrame, &perBlock})
    {
        applySetting(*engine, c.setting);
        engine->setSideChain(sideChain);
    }

    BlockInput<T> frames(c.hostile);
    BlockInput<T> blocks = frames;
    const int n = frames.size();

    int blockIndex = 0;
    for (int start = 0, length = 1; start < n; start += length, length = length * 3 % 1021 + 1)
    {
        const int count = std::min(length, n - start);
        const bool withSideSamples = (start / 7) % 2 == 0;

        if (++blockIndex % 9 == 0)
        {
            for (V* engine : {&perFrame, &perBlock})
            {
                engine->setThreshold(T(-20 - blockIndex % 20));
                engine->setMakeUp(T(blockIndex % 7) - T(3));
                engine->setRatio(typename V::RatioType(blockIndex % 4));
            }
        }

        const T* sideSamples = withSideSamples ? blocks.side.data() + start : nullptr;
        if (mono)
            perBlock.processMonoBlock(blocks.left.data() + start, sideSamples, count);
        else
            perBlock.processStereoBlock(blocks.left.data() + start, blocks.right.data() + start, sideSamples,
                                        count);

        for (int i = start; i < start + count; ++i)
        {
            const T s = withSideSamples ? frames.side[size_t(i)] : T(0);
            if (mono)
                perFrame.processMono(frames.left[size_t(i)], s);
            else
                perFrame.processStereo(frames.left[size_t(i)], frames.right[size_t(i)], s);
        }
        ASSERT_EQ(perBlock.getGainReduction(), perFrame.getGainReduction()) << "block at " << start;
    }

    EXPECT_EQ(blocks.left, frames.left);
    if (!mono)
    {
        EXPECT_EQ(blocks.right, frames.right);
    }
}

enum class Precision
{
    Float,
    Double
};

// Failures print the parameters by name.
void PrintTo(const BlockCase& c, std::ostream* out)
{
    *out << c.name;
}

void PrintTo(Precision precision, std::ostream* out)
{
    *out << (precision == Precision::Float ? "float" : "double");
}

using BlockEntryParam = std::tuple<BlockCase, bool, bool, Precision>;

class BlockEntry : public ::testing::TestWithParam<BlockEntryParam>
{
};

TEST_P(BlockEntry, BlocksGiveWhatFrameByFrameCallsGive)
{
    const auto& [c, sideChain, mono, precision] = GetParam();
    if (precision == Precision::Float)
        expectBlocksGiveWhatFramesGive<float>(c, sideChain, mono);
    else
        expectBlocksGiveWhatFramesGive<double>(c, sideChain, mono);
}

/** Names each case, for example Float_BusyWithHugeAndNonFiniteFrames_SideChain_Mono. */
std::string blockEntryName(const ::testing::TestParamInfo<BlockEntryParam>& info)
{
    const auto& [c, sideChain, mono, precision] = info.param;
    return std::string(precision == Precision::Float ? "Float_" : "Double_") + c.name +
           (sideChain ? "_SideChain" : "_Signal") + (mono ? "_Mono" : "_Stereo");
}

// Every setting with the detector on the signal and on the side chain, in stereo and mono, in
// both precisions.
INSTANTIATE_TEST_SUITE_P(EveryCase, BlockEntry,
                         ::testing::Combine(::testing::ValuesIn(blockCases), ::testing::Bool(),
                                            ::testing::Bool(),
                                            ::testing::Values(Precision::Float, Precision::Double)),
                         blockEntryName);

} // namespace
