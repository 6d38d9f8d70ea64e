#include "ProcessorTestSupport.h"

#include "ChainModel.h"
#include "ExactEngine.h"

#include <random>

using namespace TestSupport;

namespace
{
/** The exact engine step behind the engine's interface, for the chain model. */
struct ExactFloatEngine
{
    using Vca = Wendrake::Compressor::Vca<float>;
    EngineTest::ExactEngine<float> exact;

    void init(float rate) { exact.state.init(rate); }
    void setSideChain(bool on) { exact.state.sideChain = on; }
    void setAttack(Vca::AttackType value) { exact.state.setAttack(value); }
    void setRelease(Vca::ReleaseType value) { exact.state.setRelease(value); }
    void setRatio(Vca::RatioType value) { exact.state.setRatio(value); }
    void setThreshold(float decibels) { exact.state.setThreshold(decibels); }
    void setMakeUp(float decibels) { exact.state.setMakeUp(decibels); }
    void setHpfFrequency(Vca::HpfFrequencyType value) { exact.state.setHpfFrequency(value); }
    void processStereo(float& left, float& right, float sideChain) { exact.process(left, right, sideChain); }
};
} // namespace

// The processor skips what changes nothing and runs faster forms of the engine, the oversamplers,
// the side-chain filter, the lift and the saturation; at the settings its speed is measured with,
// alone and with each feature, its output stays within float rounding of the full chain around the
// exact engine step, at every oversampling factor.
TEST(FastChain, OutputStaysWithinFloatRoundingOfTheFullChainWithTheExactEngine)
{
    ChainSettings defaults;
    defaults.thresholdKnob = 24.0f; // the lowest threshold
    defaults.ratioStep = 4;         // 20:1

    struct Row
    {
        const char* name;
        ChainSettings settings;
        float bound;
    };

    const auto with = [&](auto change)
    {
        ChainSettings settings = defaults;
        change(settings);
        return settings;
    };

    // One part in 1e5: float steps taken in another order (the engine's block path, the ladder
    // filter's sums, the arctangent) differ in the last place, about 3e-8 of the output here. The
    // lift, a single-precision peak filter at low frequency, turns such a difference in its input
    // into up to about 1e-5 of its output (8.6e-6 measured), so its rows are held to 5e-5.
    const Row rows[] = {
        {"defaults", defaults, 1e-5f},
        {"side chain", with([](ChainSettings& s) { s.sideChain = true; }), 1e-5f},
        {"lift 1.5", with([](ChainSettings& s) { s.lift = 1.5f; }), 5e-5f},
        {"dry 50 %", with([](ChainSettings& s) { s.wetDry = 50.0f; }), 1e-5f},
        {"automatic release", with([](ChainSettings& s) { s.releaseStep = 6; }), 1e-5f},
        {"everything on",
         with(
             [](ChainSettings& s)
             {
                 s.sideChain = s.autoGain = s.transX = true;
                 s.lift = 1.5f;
                 s.wetDry = 50.0f;
                 s.releaseStep = 6;
             }),
         5e-5f},
    };

    // Noise shaped towards pink by a leaky integrator, at -12 dBFS peak.
    std::mt19937 generator(17);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    const int numBlocks = 20;
    std::vector<float> input[2];
    float state[2] = {};

    for (int n = 0; n < numBlocks * blockSize; ++n)
        for (int ch = 0; ch < 2; ++ch)
        {
            state[ch] = 0.97f * state[ch] + 0.03f * white(generator);
            input[ch].push_back(state[ch]);
        }

    float peak = 0.0f;
    for (const auto& channel : input)
        for (const float x : channel)
            peak = std::max(peak, std::abs(x));
    for (auto& channel : input)
        for (float& x : channel)
            x *= 0.25f / peak;

    for (const auto& row : rows)
        for (int os = 0; os <= 3; ++os)
        {
            SCOPED_TRACE(testing::Message() << row.name << ", os " << os);
            CorvathAudioProcessor processor;
            row.settings.applyTo(processor);
            set(processor, "os", float(os));
            processor.prepareToPlay(sampleRate, blockSize);
            const auto out = run(
                processor, [&](int n, int ch) { return input[ch][size_t(n)]; }, numBlocks);

            ChainModelOf<ExactFloatEngine> model(row.settings, os);
            const float largestDifference = largestRelativeDifference(out, model.render(input));
            EXPECT_LT(largestDifference, row.bound);
        }
}
