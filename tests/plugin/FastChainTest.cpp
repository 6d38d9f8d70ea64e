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

// The processor skips what changes nothing and runs a faster float engine; at the settings its
// speed is measured with, its output stays within one part in 1e5 of the full chain around the
// exact engine step, at every oversampling factor.
TEST(FastChain, OutputStaysWithinOnePartIn1e5OfTheFullChainWithTheExactEngine)
{
    ChainSettings settings;
    settings.thresholdKnob = 24.0f; // the lowest threshold
    settings.ratioStep = 4;         // 20:1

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

    for (int os = 0; os <= 3; ++os)
    {
        SCOPED_TRACE(testing::Message() << "os " << os);
        CorvathAudioProcessor processor;
        settings.applyTo(processor);
        set(processor, "os", float(os));
        processor.prepareToPlay(sampleRate, blockSize);
        const auto out = run(
            processor, [&](int n, int ch) { return input[ch][size_t(n)]; }, numBlocks);

        ChainModelOf<ExactFloatEngine> model(settings, os);
        const float largestDifference = largestRelativeDifference(out, model.render(input));
        EXPECT_LT(largestDifference, 1e-5f);
    }
}
