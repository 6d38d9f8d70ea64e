#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** The framework's Moog-style ladder filter (`juce::dsp::LadderFilter<float>`), in all its modes
    and with its settings, smoothing and saturation table, computed with a shorter feedback path.

    Per sample, the framework's filter runs the saturated feedback through four one-pole stages
    one after the other before the next sample can start; only the last stage feeds back, and it
    is a sum of the first stage's input times b0^4 and of what the stages held, which is known
    before the feedback arrives. This filter computes that last stage so, as one multiply-add
    after the saturation, and the other stages as the framework does, beside it. The order of
    the last stage's operations differs, so its results differ from the framework's by float
    rounding, which the feedback carries on: within a few parts in a million of full scale. */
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

    float drive = 0.0f, drive2 = 0.0f, gain = 0.0f, gain2 = 0.0f, comp = 0.0f;

    static constexpr size_t numStates = 5;
    std::vector<std::array<float, numStates>> state;
    std::array<float, numStates> A{};

    juce::SmoothedValue<float> cutoffTransformSmoother, scaledResonanceSmoother;

    juce::dsp::LookupTableTransform<float> saturationLUT{[](float x) { return std::tanh(x); }, -5.0f, 5.0f,
                                                         128};

    float cutoffFreqHz = 200.0f;
    float resonance = 0.0f;
    float cutoffFreqScaler = 0.0f;
    Mode mode;
};
