#pragma once

#include "GainStage.h"
#include "Oversamplers.h"

#include <juce_dsp/juce_dsp.h>

/** The dry path: a copy of the input taken before the input gain into the processor's
    `dryBuffer`, up- and down-sampled (by `dryOversamplers`, which the oversampling stage runs)
    so that it carries the main signal's delay and filtering, and mixed into the output through
    `dryGain`.

    Resting: at a dry share of 0 whose ramp has ended it adds nothing, so the copy and its
    oversamplers stop. All the while it keeps the latest input, and when the share comes back the
    oversamplers take that up again, so that the dry signal sounds as if they had never stopped;
    its gain ramps up from 0. Between blocks it holds that history and the gain's ramp. */
class DryStage
{
public:
    struct Settings
    {
        /** 0 is fully processed, 1 fully dry. */
        float share = 0.0f;
        /** The "os" index in force: 0 off, 1 to 3 for 2x to 8x. */
        int oversampling = 0;
    };

    DryStage(juce::AudioBuffer<float>& bufferToUse, OversamplerSet& oversamplersToUse,
             juce::dsp::Gain<float>& dryGain) noexcept
        : buffer(bufferToUse), oversamplers(oversamplersToUse), gain(dryGain)
    {
    }

    /** Takes the base rate, the channels and the longest slice. The stage runs, with nothing
        in its history. */
    void prepare(const juce::dsp::ProcessSpec& spec, int maxSliceLength);

    /** Forgets the history and clears the oversamplers. */
    void reset() noexcept;

    /** The block's setting. Coming back from a rest, the oversamplers of the factor in force
        take up the history again. */
    void set(const Settings& settings) noexcept;

    bool runs() const noexcept { return running; }

    /** Keeps the latest input of a slice and, while the stage runs, copies the slice into the
        dry buffer: the dry signal, or an empty block while the stage rests. */
    juce::dsp::AudioBlock<float> process(const juce::dsp::AudioBlock<float>& input) noexcept;

    /** Adds the dry signal, through the dry gain, into the main signal. */
    void mixInto(const juce::dsp::AudioBlock<float>& main, const juce::dsp::AudioBlock<float>& dry) noexcept;

private:
    void remember(const juce::dsp::AudioBlock<float>& input) noexcept;
    void restart(int oversampling) noexcept;

    juce::AudioBuffer<float>& buffer;
    OversamplerSet& oversamplers;
    GainStage gain;
    bool running = true;

    /** The latest input, a ring that ends (and starts) at historyEnd. */
    juce::AudioBuffer<float> history;
    int historyEnd = 0;
};
