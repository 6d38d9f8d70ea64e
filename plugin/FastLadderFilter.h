#pragma once

#include "LadderSaturation.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** The framework's Moog-style ladder filter (`juce::dsp::LadderFilter<float>`), in all its modes
    and with its settings, smoothing and saturation table, computed with a shorter feedback path.

    Per sample, the framework's filter runs the saturated feedback through four one-pole stages
    one after the other before the next sample can start. The stages are linear: each one's new
    value is what it holds from the stages' previous values and the input, known early, plus a
    fixed multiple of the saturated feedback. While the cutoff and resonance hold still, this
    filter keeps them so, folds the feedback's share into the next sample's terms, and carries
    the saturation table's index instead of the last stage, so that from one lookup to the next
    there are a clamp, the lookup and one multiply-add. While they glide, it computes the last
    stage so, as one multiply-add after the saturation, and the others as the framework does.
    The order of the operations differs, so its results differ from the framework's by float
    rounding, which the feedback carries on: within about 1e-5 of full scale at 48 kHz. */
class FastLadderFilter
{
public:
    using Mode = juce::dsp::LadderFilterMode;

    FastLadderFilter();

    void setMode(Mode newMode) noexcept;

    /** Takes the sample rate and the number of channels, and clears the filter. Allocates. */
    void prepare(const juce::dsp::ProcessSpec& spec);

    /** Clears the state; the cutoff and resonance jump to their targets. */
    void reset() noexcept;

    /** Glides there over 50 ms, as the resonance does. */
    void setCutoffFrequencyHz(float newCutoff) noexcept;

    /** From 0 to 1. */
    void setResonance(float newResonance) noexcept;

    /** The saturation's input gain: 1 or more. */
    void setDrive(float newDrive) noexcept;

    /** Filters the context's block in place (its channels up to the prepared number). */
    void process(const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

private:
    void setSampleRate(float newValue) noexcept;
    void updateCutoffFreq() noexcept;
    void updateResonance() noexcept;

    using State = std::array<float, 5>;

    struct Channel
    {
        State stages{}; // the framework's five stage values

        // While the settings hold still, the settled computation goes on from where it ended, so
        // that a block's length never changes its results: the stages' sums before the feedback's
        // share, the last saturation, and the next table index.
        bool settledGoesOn = false;
        State held{};
        float lastSaturation = 0.0f, nextIndex = 0.0f;
    };

    /** Up to the sample where both glides end (all of the block if they go on); returns how many. */
    size_t processGliding(const juce::dsp::AudioBlock<float>& block, size_t numChannels) noexcept;
    void processSettled(float* samples, size_t numSamples, Channel& channel) noexcept;

    float drive = 0.0f, drive2 = 0.0f, gain = 0.0f, gain2 = 0.0f, comp = 0.0f;

    std::vector<Channel> state;
    State A{};

    juce::SmoothedValue<float> cutoffTransformSmoother, scaledResonanceSmoother;

    LadderSaturation saturation;

    float cutoffFreqHz = 200.0f;
    float resonance = 0.0f;
    float cutoffFreqScaler = 0.0f;
    Mode mode;
};
