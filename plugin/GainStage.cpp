/*
 * Runs the framework gain per sample while it ramps, and otherwise multiplies the whole block by
 * its target, skipping a target of exactly 1.
 */
#include "GainStage.h"

void GainStage::prepare(const juce::dsp::ProcessSpec& spec) noexcept
{
    gain.prepare(spec);
    gain.setRampDurationSeconds(0.02);
}

void GainStage::process(const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (isRamping())
    {
        // The context takes a non-const block; the copy views the same samples.
        auto samples = block;
        gain.process(juce::dsp::ProcessContextReplacing<float>(samples));
    }
    else if (runs())
    {
        // Only reached after the ramp ends, with a target other than 1.
        block.multiplyBy(gain.getGainLinear());
    }
}
