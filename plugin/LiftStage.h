#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstddef>
#include <optional>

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

    /** Clears the filters' state (the stage keeps it; the filters hold only coefficients). */
    void reset() noexcept;

    /** The block's setting: written into the filters' coefficients, which already hold room for
        them. A lift other than 1 wakes the stage. */
    void set(const Settings& settings) noexcept;

    bool runs() const noexcept { return flatSamples < settlingSamples(); }

    /** Filters the first one or two channels of a slice of the block, and counts how long they
        have been flat. */
    void process(const juce::dsp::AudioBlock<float>& block) noexcept;

    /** What a channel's filter still holds of earlier signal: its next output for silence. */
    float held(size_t channel) const noexcept { return 0.0f + states[channel].first; }

private:
    /** How long the filter runs on after the lift has come back to exactly 1: one second. */
    int settlingSamples() const noexcept { return static_cast<int>(rate); }

    /** A channel's filter state, as the framework's filter keeps it: the two sums that carry
        over to the next sample. */
    struct State
    {
        float first = 0.0f, second = 0.0f;
    };

    template <size_t numChannels, bool silentInput>
    void run(const juce::dsp::AudioBlock<float>& block) noexcept;

    /** The filters hold the coefficients; the stage runs them over both channels in one loop,
        with the framework filter's arithmetic, on a state of its own kept in registers. */
    Filters& filters;
    std::array<State, 2> states{};
    double rate = 0.0;

    /** The settings the filters' coefficients were designed for, since the rate was given. */
    std::optional<Settings> designed;
    bool flat = true;

    /** Samples the lift has been flat for, up to settlingSamples, where the filters have been
        cleared and rest. */
    int flatSamples = 0;
};
