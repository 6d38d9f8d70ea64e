#pragma once

#include "ProcessorTestSupport.h"

#include <Wendrake/Vca.h>

#include <array>
#include <memory>

namespace TestSupport
{
/** The knobs and switches, at their defaults. */
struct ChainSettings
{
    float wetDry = 0.0f, inputGainDb = 0.0f, thresholdKnob = -10.0f, makeupDb = 0.0f, lift = 1.0f;
    int ratioStep = 1, attackStep = 1, releaseStep = 1, freqStep = 1;
    bool autoGain = false, sideChain = false, transX = false;

    /** Gives a processor these settings, as a host would. */
    void applyTo(CorvathAudioProcessor& processor) const
    {
        TestSupport::set(processor, "knob1", wetDry);
        TestSupport::set(processor, "knob2", inputGainDb);
        TestSupport::set(processor, "knob3", thresholdKnob);
        TestSupport::set(processor, "knob4", float(ratioStep));
        TestSupport::set(processor, "knob5", float(attackStep));
        TestSupport::set(processor, "knob6", float(releaseStep));
        TestSupport::set(processor, "knob7", makeupDb);
        TestSupport::set(processor, "knob8", float(freqStep));
        TestSupport::set(processor, "knob9", lift);
        TestSupport::set(processor, "AutoGain power", autoGain ? 1.0f : 0.0f);
        TestSupport::set(processor, "sideChain power", sideChain ? 1.0f : 0.0f);
        TestSupport::set(processor, "transX power", transX ? 1.0f : 0.0f);
    }
};

/** The chain written out sample by sample from its description, independently of the processor:
    input gain, side-chain high-pass on the left input before the input gain, optional
    oversampling of the main, side-chain and dry signals, engine and saturation per frame, lift,
    wet/dry mix and output gain. */
template <typename Engine>
class ChainModelOf
{
public:
    using Vca = Wendrake::Compressor::Vca<float>;
    using Oversampler = juce::dsp::Oversampling<float>;

    ChainModelOf(const ChainSettings& s, int oversampling) : settings(s), factorLog2(oversampling)
    {
        const auto rate = TestSupport::sampleRate;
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
                *oversampler = std::make_unique<Oversampler>(
                    2, size_t(factorLog2), Oversampler::filterHalfBandPolyphaseIIR, true, false);
                (*oversampler)->initProcessing(1);
            }
    }

    /** The settings in force from the next startBlock on. */
    ChainSettings settings;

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

    /** Runs a stereo input through the model in blocks of the test block size. */
    std::vector<std::vector<float>> render(const std::vector<float> (&input)[2])
    {
        std::vector<std::vector<float>> out(2);

        for (size_t n = 0; n < input[0].size(); ++n)
        {
            if (n % size_t(TestSupport::blockSize) == 0)
                startBlock();

            float left = input[0][n], right = input[1][n];
            process(left, right);
            out[0].push_back(left);
            out[1].push_back(right);
        }

        return out;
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

    int factorLog2;
    Engine engine;
    juce::dsp::LadderFilter<float> sideChainFilter;
    std::array<juce::dsp::IIR::Filter<float>, 2> liftFilters{
        juce::dsp::IIR::Filter<float>(new juce::dsp::IIR::Coefficients<float>(1, 0, 0, 1, 0, 0)),
        juce::dsp::IIR::Filter<float>(new juce::dsp::IIR::Coefficients<float>(1, 0, 0, 1, 0, 0))};
    juce::SmoothedValue<float> inputGain, dryGain, wetGain, outputGain;
    float sideChainLevel = 1.0f;
    std::unique_ptr<Oversampler> mainUp, sideChainUp, dryUp;
};
/** The largest difference between two stereo signals, relative to max(1, |expected|). */
inline float largestRelativeDifference(const std::vector<std::vector<float>>& actual,
                                       const std::vector<std::vector<float>>& expected)
{
    float largest = 0.0f;

    for (size_t channel = 0; channel < expected.size(); ++channel)
        for (size_t n = 0; n < expected[channel].size(); ++n)
            largest = std::max(largest, std::abs(actual[channel][n] - expected[channel][n]) /
                                            std::max(1.0f, std::abs(expected[channel][n])));

    return largest;
}

/** The chain around the plug-in's own engine. */
using ChainModel = ChainModelOf<Wendrake::Compressor::Vca<float>>;

} // namespace TestSupport
