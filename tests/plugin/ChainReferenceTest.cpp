#include "ProcessorTestSupport.h"

#include <Wendrake/Vca.h>

#include <random>

using namespace TestSupport;

namespace
{
/** Every knob away from its first step and every switch on. */
struct Settings
{
    float wetDry = 30.0f, inputGainDb = 6.0f, thresholdKnob = 15.0f, makeupDb = 3.0f, lift = 1.5f;
    int ratioStep = 3, attackStep = 4, releaseStep = 2, freqStep = 4;
    bool autoGain = true, sideChain = true, transX = true;
};

/** The chain written out sample by sample from its description, independently of the processor:
    input gain, side-chain high-pass on the left input before the input gain, optional
    oversampling of the main, side-chain and dry signals, engine and saturation per frame, lift,
    wet/dry mix and output gain. */
class ChainModel
{
public:
    using Vca = Wendrake::Compressor::Vca<float>;
    using Oversampler = juce::dsp::Oversampling<float>;

    ChainModel(const Settings& s, int oversampling) : settings(s), factorLog2(oversampling)
    {
        const auto rate = sampleRate;
        engine.init(float(rate * (1 << factorLog2)));
        engine.setSideChain(false);
        engine.setAttack(Vca::Ms0_1);
        engine.setRatio(Vca::Ratio2);
        engine.setRelease(Vca::Ms100);
        engine.setMakeUp(1.0f);

        sideChainFilter.prepare({rate, 1, 2});
        sideChainFilter.setMode(juce::dsp::LadderFilterMode::HPF24);

        for (auto* gain : {&inputGain, &dryGain, &wetGain, &outputGain})
            gain->reset(rate, 0.02);

        if (factorLog2 > 0)
            for (auto* oversampler : {&mainUp, &sideChainUp, &dryUp})
            {
                *oversampler = std::make_unique<Oversampler>(2, size_t(factorLog2),
                                                             Oversampler::filterHalfBandPolyphaseIIR, true, false);
                (*oversampler)->initProcessing(1);
            }
    }

    /** What the block-start reading of the parameters sets. */
    void startBlock()
    {
        // Ratio 2:1, 4:1, 10:1, 20:1; attack 0.1 .. 30 ms; release 100 .. 2400 ms and automatic.
        engine.setRatio(Vca::RatioType(settings.ratioStep - 1));
        engine.setAttack(Vca::AttackType(settings.attackStep - 1));
        engine.setRelease(Vca::ReleaseType(settings.releaseStep - 1));

        const float thresholdDb = -settings.thresholdKnob - settings.inputGainDb;
        const float compensationDb = 2.0f * thresholdDb / (settings.ratioStep == 1 ? -12.0f : -9.0f);
        engine.setThreshold(settings.sideChain ? thresholdDb - 10.0f : thresholdDb);
        engine.setHpfFrequency(Vca::Hz20);

        inputGain.setTargetValue(juce::Decibels::decibelsToGain(settings.inputGainDb));
        dryGain.setTargetValue(settings.wetDry / 100.0f);
        wetGain.setTargetValue(1.0f - settings.wetDry / 100.0f);
        // The make-up first, then with AutoGain the compensated make-up: a second target, which
        // restarts the ramp from the present gain in every block until it has arrived.
        outputGain.setTargetValue(juce::Decibels::decibelsToGain(settings.makeupDb));
        if (settings.autoGain)
            outputGain.setTargetValue(juce::Decibels::decibelsToGain(settings.makeupDb + compensationDb));

        // Freq step 1..5: side-chain cut-off, resonance and level, lift frequency and Q.
        struct Row
        {
            float cutoffHz, resonance, level, liftHz, liftQ;
        };
        const Row rows[] = {{30, 0.1f, 3.0f, 40, 0.1f},
                            {60, 0.3f, 0.5f, 60, 0.3f},
                            {105, 0.5f, 0.2f, 80, 0.3f},
                            {125, 0.7f, 0.2f, 100, 0.5f},
                            {185, 1.0f, 0.1f, 150, 1.0f}};
        const Row& row = rows[settings.freqStep - 1];
        sideChainFilter.setCutoffFrequencyHz(row.cutoffHz);
        sideChainFilter.setResonance(row.resonance);
        sideChainLevel = row.level;

        const auto lift = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter(sampleRate, row.liftHz,
                                                                                   row.liftQ, settings.lift);
        for (auto& filter : liftFilters)
            *filter.coefficients = lift;
    }

    void process(float& left, float& right)
    {
        float dry[2] = {left, right};
        float sideChain[2] = {left, right};
        // Each gain ramps linearly over 20 ms, and a sample takes the value after its step.
        const float inputFactor = inputGain.getNextValue();
        float main[2] = {left * inputFactor, right * inputFactor};

        runOneSample(sideChainFilter, sideChain);

        if (factorLog2 == 0)
        {
            engineStep(main[0], main[1], sideChain[0]);
        }
        else
        {
            upSample(*dryUp, dry); // only delayed, as the wet signal is
            auto sideChainFrames = upSample(*sideChainUp, sideChain);
            auto mainFrames = upSample(*mainUp, main);

            for (size_t i = 0; i < mainFrames.getNumSamples(); ++i)
                engineStep(mainFrames.getChannelPointer(0)[i], mainFrames.getChannelPointer(1)[i],
                           sideChainFrames.getChannelPointer(0)[i]);

            downSample(*mainUp, main);
            downSample(*dryUp, dry);
            downSample(*sideChainUp, sideChain);
        }

        const float dryFactor = dryGain.getNextValue(), wetFactor = wetGain.getNextValue();
        const float outFactor = outputGain.getNextValue();
        left = (liftFilters[0].processSample(main[0]) * wetFactor + dry[0] * dryFactor) * outFactor;
        right = (liftFilters[1].processSample(main[1]) * wetFactor + dry[1] * dryFactor) * outFactor;
    }

private:
    void engineStep(float& left, float& right, float sideChainSample)
    {
        engine.setSideChain(settings.sideChain);
        engine.processStereo(left, right, settings.sideChain ? sideChainSample * sideChainLevel : 0.0f);

        if (settings.transX)
        {
            // (4 / pi) atan(x), with 2 / pi in single precision
            right = 2.0f * (0.63661975f * std::atan(right));
            left = 2.0f * (0.63661975f * std::atan(left));
        }
    }

    static void runOneSample(juce::dsp::LadderFilter<float>& filter, float (&frame)[2])
    {
        float* channels[] = {&frame[0], &frame[1]};
        juce::dsp::AudioBlock<float> block(channels, 2, 1);
        filter.process(juce::dsp::ProcessContextReplacing<float>(block));
    }

    static juce::dsp::AudioBlock<float> upSample(Oversampler& oversampler, float (&frame)[2])
    {
        float* channels[] = {&frame[0], &frame[1]};
        return oversampler.processSamplesUp(juce::dsp::AudioBlock<float>(channels, 2, 1));
    }

    static void downSample(Oversampler& oversampler, float (&frame)[2])
    {
        float* channels[] = {&frame[0], &frame[1]};
        juce::dsp::AudioBlock<float> block(channels, 2, 1);
        oversampler.processSamplesDown(block);
    }

    Settings settings;
    int factorLog2;
    Vca engine;
    juce::dsp::LadderFilter<float> sideChainFilter;
    std::array<juce::dsp::IIR::Filter<float>, 2> liftFilters{
        juce::dsp::IIR::Filter<float>(new juce::dsp::IIR::Coefficients<float>(1, 0, 0, 1, 0, 0)),
        juce::dsp::IIR::Filter<float>(new juce::dsp::IIR::Coefficients<float>(1, 0, 0, 1, 0, 0))};
    juce::SmoothedValue<float> inputGain, dryGain, wetGain, outputGain;
    float sideChainLevel = 1.0f;
    std::unique_ptr<Oversampler> mainUp, sideChainUp, dryUp;
};
} // namespace

TEST(ChainReference, ProcessorRunsTheChainOfItsModel)
{
    const Settings settings;

    for (const int os : {0, 2})
    {
        SCOPED_TRACE(testing::Message() << "os " << os);
        CorvathAudioProcessor processor;
        set(processor, "knob1", settings.wetDry);
        set(processor, "knob2", settings.inputGainDb);
        set(processor, "knob3", settings.thresholdKnob);
        set(processor, "knob4", float(settings.ratioStep));
        set(processor, "knob5", float(settings.attackStep));
        set(processor, "knob6", float(settings.releaseStep));
        set(processor, "knob7", settings.makeupDb);
        set(processor, "knob8", float(settings.freqStep));
        set(processor, "knob9", settings.lift);
        set(processor, "AutoGain power", settings.autoGain ? 1.0f : 0.0f);
        set(processor, "sideChain power", settings.sideChain ? 1.0f : 0.0f);
        set(processor, "transX power", settings.transX ? 1.0f : 0.0f);
        set(processor, "os", float(os));
        processor.prepareToPlay(sampleRate, blockSize);

        // A bass-heavy tone with noise, different on the two channels, loud enough to compress.
        std::mt19937 generator(9);
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        const int numBlocks = 24;
        std::vector<float> input[2];
        for (int n = 0; n < numBlocks * blockSize; ++n)
            for (int ch = 0; ch < 2; ++ch)
                input[ch].push_back(
                    float(0.4 * std::sin(2.0 * juce::MathConstants<double>::pi * (ch == 0 ? 90.0 : 130.0) * n /
                                         sampleRate)) +
                    noise(generator));

        const auto out = run(processor, [&](int n, int ch) { return input[ch][size_t(n)]; }, numBlocks);

        ChainModel model(settings, os);
        float largestDifference = 0.0f;
        for (int n = 0; n < numBlocks * blockSize; ++n)
        {
            if (n % blockSize == 0)
                model.startBlock();

            float left = input[0][size_t(n)], right = input[1][size_t(n)];
            model.process(left, right);
            // Relative to the output, which AutoGain and the saturation bring up to about 2.5.
            largestDifference = std::max({largestDifference, std::abs(left - out[0][size_t(n)]) / std::max(1.0f, std::abs(left)),
                                          std::abs(right - out[1][size_t(n)]) / std::max(1.0f, std::abs(right))});
        }
        // Float rounding in a different order of operations; a wrong step row, a filter left
        // out or a stage in the wrong place differs by percents.
        EXPECT_LT(largestDifference, 2e-4f);
    }
}
