#pragma once

#include "FastLadderFilter.h"
#include "Oversamplers.h"

#include <juce_dsp/juce_dsp.h>

/** The side chain that the compressor's detector hears while it is on: a copy of the left input,
    taken before the input gain into the processor's `sideChainBuffer`, through a 24 dB per octave
    ladder high-pass (`sideChainFilter`) at the base rate, up-sampled with the main signal (by
    `sideChainOversamplers`, which the oversampling stage runs) and scaled by its level.

    Resting: it feeds only the detector, so while the side chain is off the filter and the
    oversamplers stop. When it comes back they are cleared, and the filter glides to its new
    cutoff from where it stood. Between blocks it holds the filter's state and settings. */
class SideChainStage
{
public:
    struct Settings
    {
        bool on = false;
        float cutoffHz = 30.0f;
        float resonance = 0.1f;
        /** The factor on the filtered signal that the detector hears. */
        float level = 3.0f;
    };

    SideChainStage(FastLadderFilter& filterToUse, juce::AudioBuffer<float>& bufferToUse,
                   OversamplerSet& oversamplersToUse) noexcept
        : filter(filterToUse), buffer(bufferToUse), oversamplers(oversamplersToUse)
    {
    }

    /** Takes the base rate and the longest slice; the filter is cleared and the stage rests. */
    void prepare(const juce::dsp::ProcessSpec& spec, int maxSliceLength);

    /** Clears the filter's state. */
    void reset() noexcept { filter.reset(); }

    /** The block's setting. Coming back, the filter and the oversamplers are cleared first, so
        that the filter glides to the new settings from where it stood. */
    void set(const Settings& settings) noexcept;

    bool runs() const noexcept { return running; }

    /** The high-passed left channel of a slice, in the side-chain buffer; an empty block while
        the stage rests. */
    juce::dsp::AudioBlock<float> process(const juce::dsp::AudioBlock<float>& input) noexcept;

    /** Scales the side chain as the detector hears it, after the up-sampling. */
    void applyLevel(const juce::dsp::AudioBlock<float>& sideChain) const noexcept;

private:
    FastLadderFilter& filter;
    juce::AudioBuffer<float>& buffer;
    OversamplerSet& oversamplers;
    bool running = false;
    float level = 0.0f;
};
