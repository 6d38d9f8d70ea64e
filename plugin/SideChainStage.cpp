/*
 * Supplies the compressor's detector with a filtered copy of the left input. prepare sizes the
 * one-channel buffer and sets the filter to a 24 dB high-pass. set, called each block, takes the
 * settings. process copies and filters a slice in place, and applyLevel scales that block after
 * the up-sampling.
 */
#include "SideChainStage.h"

void SideChainStage::prepare(const juce::dsp::ProcessSpec& spec, int maxSliceLength)
{
    filter.prepare(spec);
    filter.setMode(juce::dsp::LadderFilterMode::HPF24);
    buffer.setSize(1, maxSliceLength); // the detector hears only the left input
    running = false;
}

void SideChainStage::set(const Settings& settings) noexcept
{
    // Clearing only on the off-to-on step keeps the filter's state from block to block while the
    // stage runs.
    if (settings.on && !running)
    {
        filter.reset();

        for (auto& oversampler : oversamplers)
            oversampler->reset();
    }

    running = settings.on;
    level = settings.level;
    filter.setCutoffFrequencyHz(settings.cutoffHz);
    filter.setResonance(settings.resonance);
}

juce::dsp::AudioBlock<float> SideChainStage::process(const juce::dsp::AudioBlock<float>& input) noexcept
{
    if (!running)
        return {};

    // The view is cut to the slice's length, so a slice must not be longer than the maxSliceLength
    // given to prepare.
    auto sideChain = juce::dsp::AudioBlock<float>(buffer).getSubsetChannelBlock(0, 1).getSubBlock(
        0, input.getNumSamples());
    sideChain.copyFrom(input.getSubsetChannelBlock(0, 1));
    filter.process(juce::dsp::ProcessContextReplacing<float>(sideChain));
    return sideChain;
}

void SideChainStage::applyLevel(const juce::dsp::AudioBlock<float>& sideChain) const noexcept
{
    // An empty block, as process returns while resting, has no channels, so nothing is scaled.
    if (sideChain.getNumChannels() > 0)
        juce::FloatVectorOperations::multiply(sideChain.getChannelPointer(0), level,
                                              static_cast<int>(sideChain.getNumSamples()));
}
