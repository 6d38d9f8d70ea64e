#pragma once

#include <juce_dsp/juce_dsp.h>

/** One of the chain's gain stages, over a framework gain (the processor's `inputGain`,
    `wetGain`, `dryGain` or `outputGain`): a linear gain that moves to each new target along a
    20 ms ramp, sample by sample at the base rate.

    Resting: once a ramp has ended, a block is multiplied by the target at once, which gives the
    same samples as the framework's gain does one by one, and a target of exactly 1 leaves the
    block untouched. Between blocks it holds the framework gain's present value and ramp. */
class GainStage
{
public:
    explicit GainStage(juce::dsp::Gain<float>& gainToUse) noexcept : gain(gainToUse) {}

    /** Takes the base rate and sets the ramp; the gain jumps to its target. */
    void prepare(const juce::dsp::ProcessSpec& spec) noexcept;

    /** The target, linear. Another target than the present one starts a ramp from the present
        gain; the same target changes nothing. */
    void set(float linearGain) noexcept { gain.setGainLinear(linearGain); }

    bool isRamping() const noexcept { return gain.isSmoothing(); }

    /** Whether the stage changes a block: while it ramps, and at a target other than 1. */
    bool runs() const noexcept { return isRamping() || gain.getGainLinear() != 1.0f; }

    void process(const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    juce::dsp::Gain<float>& gain;
};
