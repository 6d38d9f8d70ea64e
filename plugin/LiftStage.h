#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/** The low-frequency lift: a peak filter on each channel (the processor's `liftFilters`, left and
    right) after the down-sampling, at the base rate.

    Resting: at a lift of exactly 1 the filter is flat. It then adds to the signal only what it
    still holds of earlier settings, and runs on for a second, until that has died away; then it
    is cleared and rests until the lift moves again. Between blocks it holds the filters' state
    and how long they have been flat. */
class LiftStage
{
public:
    struct Settings
    {
        float frequencyHz = 40.0f;
        float q = 0.1f;
        /** The linear gain at the frequency, 1 to 2; exactly 1 is flat. */
        float factor = 1.0f;
    };

    using Filters = std::array<juce::dsp::IIR::Filter<float>, 2>;

    explicit LiftStage(Filters& filtersToUse) noexcept : filters(filtersToUse) {}

    /** Takes the base rate; the filters are cleared and rest. */
    void prepare(double sampleRate) noexcept;

    /** Clears the filters' state. */
    void reset() noexcept;

    /** The block's setting: written into the filters' coefficients, which already hold room for
        them. A lift other than 1 wakes the stage. */
    void set(const Settings& settings) noexcept;

    bool runs() const noexcept { return flatSamples < settlingSamples(); }

    /** Filters the first one or two channels of a slice of the block, and counts how long they
        have been flat. */
    void process(const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    /** How long the filter runs on after the lift has come back to exactly 1: one second. */
    int settlingSamples() const noexcept { return static_cast<int>(rate); }

    Filters& filters;
    double rate = 0.0;
    bool flat = true;

    /** Samples the lift has been flat for, up to settlingSamples, where the filters have been
        cleared and rest. */
    int flatSamples = 0;
};
