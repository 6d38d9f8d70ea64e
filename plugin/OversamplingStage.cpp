/*
 * Holds 2x, 4x and 8x oversamplers for the main, side-chain and dry paths, built by prepare before
 * any other call. set picks the factor, and of() reaches each set's oversampler at that index
 * minus one. up gathers the paths that carry channels into one JointPass and up-samples them
 * together; down sends main and dry back down through the same oversamplers into the caller's
 * blocks, so each slice runs up, then down, at one index.
 */
#include "OversamplingStage.h"

#include <algorithm>
#include <iterator>

void OversamplingStage::prepare(int numChannels, int maxSliceLength)
{
    for (auto* set : {&main, &sideChain, &dry})
    {
        // The side chain's oversamplers only ever take the left channel.
        const int channels = set == &sideChain ? 1 : numChannels;

        for (size_t i = 0; i < set->size(); ++i)
        {
            (*set)[i] = std::make_unique<Oversampler>(static_cast<int>(i) + 1);
            (*set)[i]->prepare(channels, maxSliceLength);
        }
    }
}

float OversamplingStage::latencyInSamples(int oversampling) const noexcept
{
    // Valid for 1 to 3 only: index 1 reads main[0], the 2x oversampler.
    return main[static_cast<size_t>(oversampling - 1)]->getLatencyInSamples();
}

namespace
{
/** The paths of one joint pass through the oversamplers: each path's oversampler, its channels
    (one or two) and how many. */
class JointPass
{
public:
    /** Adds a path that runs (a block with channels) and returns its place in the pass, or -1. */
    int add(Oversampler& oversampler, const juce::dsp::AudioBlock<float>& signal) noexcept
    {
        // Channels past the second are not oversampled.
        const auto numChannels = std::min<size_t>(signal.getNumChannels(), 2);

        // An empty, resting path takes no slot, so the filled slots stay packed from 0 to count -
        // 1.
        if (numChannels == 0)
            return -1;

        for (size_t ch = 0; ch < numChannels; ++ch)
            pointers[count][ch] = signal.getChannelPointer(ch);

        oversamplers[count] = &oversampler;
        // Points into this pass's own pointers array, so the pass must outlive the oversampler
        // call that reads it.
        channels[count] = pointers[count];
        channelCounts[count] = static_cast<int>(numChannels);
        return count++;
    }

    Oversampler* oversamplers[3]{};
    float* const* channels[3]{};
    int channelCounts[3]{};
    int count = 0;

private:
    float* pointers[3][2]{};
};

juce::dsp::AudioBlock<float> viewOf(const Oversampler::Block& block) noexcept
{
    return {block.channels, static_cast<size_t>(block.numChannels), static_cast<size_t>(block.numSamples)};
}
} // namespace

OversamplingStage::Frames OversamplingStage::up(const juce::dsp::AudioBlock<float>& mainSignal,
                                                const juce::dsp::AudioBlock<float>& drySignal,
                                                const juce::dsp::AudioBlock<float>& sideChainSignal) noexcept
{
    if (!runs() || mainSignal.getNumChannels() == 0)
        return {mainSignal, sideChainSignal};

    JointPass pass;
    // Main has channels here, so it always takes slot 0; an empty side chain gets -1 and comes
    // back as an empty frame.
    const int mainIndex = pass.add(of(main), mainSignal);
    const int sideChainIndex = pass.add(of(sideChain), sideChainSignal);
    pass.add(of(dry), drySignal);

    const float* const* inputs[3];
    std::copy(std::begin(pass.channels), std::end(pass.channels), inputs);
    Oversampler::Block blocks[3];
    Oversampler::processUpTogether(pass.oversamplers, inputs, pass.channelCounts, blocks, pass.count,
                                   static_cast<int>(mainSignal.getNumSamples()));

    return {viewOf(blocks[mainIndex]),
            sideChainIndex < 0 ? juce::dsp::AudioBlock<float>() : viewOf(blocks[sideChainIndex])};
}

void OversamplingStage::down(const juce::dsp::AudioBlock<float>& mainSignal,
                             const juce::dsp::AudioBlock<float>& drySignal) noexcept
{
    if (!runs())
        return;

    JointPass pass;
    pass.add(of(main), mainSignal);
    pass.add(of(dry), drySignal);
    Oversampler::processDownTogether(pass.oversamplers, pass.channels, pass.channelCounts, pass.count,
                                     static_cast<int>(mainSignal.getNumSamples()));
}
