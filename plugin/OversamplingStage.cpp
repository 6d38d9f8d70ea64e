#include "OversamplingStage.h"

void OversamplingStage::prepare(int numChannels, int maxSliceLength)
{
    for (auto* set : {&main, &sideChain, &dry})
    {
        // The side chain's oversamplers only ever take the left channel.
        const auto channels = static_cast<size_t>(set == &sideChain ? 1 : numChannels);

        for (size_t i = 0; i < set->size(); ++i)
        {
            (*set)[i] = std::make_unique<Oversampler>(channels, i + 1,
                                                      Oversampler::filterHalfBandPolyphaseIIR, true, false);
            // The framework multiplies the base-rate block size it is given by the factor itself.
            (*set)[i]->initProcessing(static_cast<size_t>(maxSliceLength));
        }
    }
}

float OversamplingStage::latencyInSamples(int oversampling) const noexcept
{
    return main[static_cast<size_t>(oversampling - 1)]->getLatencyInSamples();
}

OversamplingStage::Frames OversamplingStage::up(const juce::dsp::AudioBlock<float>& mainSignal,
                                                const juce::dsp::AudioBlock<float>& drySignal,
                                                const juce::dsp::AudioBlock<float>& sideChainSignal) noexcept
{
    if (!runs())
        return {mainSignal, sideChainSignal};

    if (drySignal.getNumChannels() > 0)
        of(dry).processSamplesUp(drySignal);

    Frames frames;

    if (sideChainSignal.getNumChannels() > 0)
        frames.sideChain = of(sideChain).processSamplesUp(sideChainSignal);

    frames.main = of(main).processSamplesUp(mainSignal);
    return frames;
}

void OversamplingStage::down(const juce::dsp::AudioBlock<float>& mainSignal,
                             const juce::dsp::AudioBlock<float>& drySignal) noexcept
{
    if (!runs())
        return;

    auto mainBlock = mainSignal;
    of(main).processSamplesDown(mainBlock);

    if (drySignal.getNumChannels() > 0)
    {
        auto dryBlock = drySignal;
        of(dry).processSamplesDown(dryBlock);
    }
}
