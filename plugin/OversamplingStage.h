#pragma once

#include "Oversamplers.h"

#include <juce_dsp/juce_dsp.h>

/** Oversampling by the factor in force (none, 2x, 4x or 8x) around the compressor and the
    saturation: the main signal up and back down (`mainOversamplers`), and the dry and side-chain
    signals while they run: the dry one up and down (`dryOversamplers`), so that it carries the
    same delay, and the side chain only up (`sideChainOversamplers`), since its down-sampled form
    would go nowhere. Each set holds the factors 2x, 4x and 8x, all built at preparation. The
    paths that run go through their oversamplers together, in one pass up and one down.

    Resting: at factor 1 nothing is oversampled. The paths that rest pass empty blocks; they
    clear or take up their own oversamplers when they come back. Between blocks the oversamplers
    hold their filters' state, also those of the factors not in force. */
class OversamplingStage
{
public:
    OversamplingStage(OversamplerSet& mainSet, OversamplerSet& sideChainSet, OversamplerSet& drySet) noexcept
        : main(mainSet), sideChain(sideChainSet), dry(drySet)
    {
    }

    /** Builds all nine oversamplers, cleared, for the channels (the side chain's take one) and
        slices of up to `maxSliceLength` base-rate samples. */
    void prepare(int numChannels, int maxSliceLength);

    /** The block's "os" index: 0 off, 1 to 3 for 2x to 8x. */
    void set(int oversampling) noexcept { index = oversampling; }

    bool runs() const noexcept { return index > 0; }

    /** The delay of the main oversampler of an "os" index from 1 to 3, in base-rate samples. */
    float latencyInSamples(int oversampling) const noexcept;

    /** The frames that the compressor runs on: the main signal and the side chain, oversampled. */
    struct Frames
    {
        juce::dsp::AudioBlock<float> main, sideChain;
    };

    /** Up-samples the main signal, the dry signal and the side chain (either of the two may be
        empty), and returns the frames; at factor 1, the signals themselves. */
    Frames up(const juce::dsp::AudioBlock<float>& mainSignal, const juce::dsp::AudioBlock<float>& drySignal,
              const juce::dsp::AudioBlock<float>& sideChainSignal) noexcept;

    /** Down-samples the main and dry signals (the dry one may be empty) into their blocks. */
    void down(const juce::dsp::AudioBlock<float>& mainSignal,
              const juce::dsp::AudioBlock<float>& drySignal) noexcept;

private:
    Oversampler& of(OversamplerSet& set) const noexcept { return *set[static_cast<size_t>(index - 1)]; }

    OversamplerSet& main;
    OversamplerSet& sideChain;
    OversamplerSet& dry;
    int index = 0;
};
