#include "OversamplingStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int maxSlice = 512;

using Framework = juce::dsp::Oversampling<float>;

std::unique_ptr<Framework> frameworkOversampler(int numChannels, int os)
{
    auto oversampler = std::make_unique<Framework>(static_cast<size_t>(numChannels), static_cast<size_t>(os),
                                                   Framework::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing(maxSlice);
    return oversampler;
}

/** A few channels of a signal, as blocks. */
struct Signal
{
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;

    Signal(int numChannels, int length, int seed)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            channels.emplace_back();
            for (int i = 0; i < length; ++i)
                channels.back().push_back(0.7f * std::sin(0.011f * float(seed + i) * float(ch + 1)) +
                                          0.2f * std::sin(1.3f * float(seed * 7 + i)));
        }
    }

    juce::dsp::AudioBlock<float> block()
    {
        pointers.clear();
        for (auto& channel : channels)
            pointers.push_back(channel.data());
        return {pointers.data(), pointers.size(), channels[0].size()};
    }
};

bool sameBits(const juce::dsp::AudioBlock<float>& a, const juce::dsp::AudioBlock<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (size_t ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp(a.getChannelPointer(ch), b.getChannelPointer(ch),
                        a.getNumSamples() * sizeof(float)) != 0)
            return false;

    return true;
}
} // namespace

// The stage runs the main signal, the dry signal and the side chain through the oversamplers of
// the factor in force, each path resting in some slices: the frames it hands the compressor and
// the signals it gives back are, bit for bit, those of the framework's oversampler run on each
// path alone, in stereo and in mono, in slices of any length up to the prepared one.
TEST(OversamplingStage, EachPathGetsTheFrameworksOversamplingBitForBit)
{
    const int lengths[] = {512, 1, 37, 300, 64, 2, 511};

    for (const int numChannels : {2, 1})
    {
        for (const int os : {1, 2, 3})
        {
            SCOPED_TRACE(testing::Message() << numChannels << " channels, os " << os);
            OversamplerSet mainSet, sideChainSet, drySet;
            OversamplingStage stage(mainSet, sideChainSet, drySet);
            stage.prepare(numChannels, maxSlice);
            stage.set(os);
            auto main = frameworkOversampler(numChannels, os), dry = frameworkOversampler(numChannels, os),
                 sideChain = frameworkOversampler(1, os);

            for (int slice = 0; slice < 40; ++slice)
            {
                SCOPED_TRACE(testing::Message() << "slice " << slice);
                const int length = lengths[slice % 7];
                const bool dryRuns = slice % 5 < 3, sideChainRuns = slice % 3 != 1;
                Signal mainSignal(numChannels, length, slice), drySignal(numChannels, length, 100 + slice),
                    sideChainSignal(1, length, 200 + slice);
                Signal expectedMain = mainSignal, expectedDry = drySignal;

                const auto frames =
                    stage.up(mainSignal.block(), dryRuns ? drySignal.block() : juce::dsp::AudioBlock<float>(),
                             sideChainRuns ? sideChainSignal.block() : juce::dsp::AudioBlock<float>());
                if (dryRuns)
                    dry->processSamplesUp(expectedDry.block());
                const auto expectedFrames = main->processSamplesUp(expectedMain.block());

                ASSERT_TRUE(sameBits(frames.main, expectedFrames));

                if (sideChainRuns)
                    ASSERT_TRUE(
                        sameBits(frames.sideChain, sideChain->processSamplesUp(sideChainSignal.block())));
                else
                    ASSERT_EQ(frames.sideChain.getNumChannels(), 0u);

                // The compressor changes the frames in place before they go back down.
                frames.main.multiplyBy(0.5f);
                expectedFrames.multiplyBy(0.5f);

                stage.down(mainSignal.block(), dryRuns ? drySignal.block() : juce::dsp::AudioBlock<float>());
                auto expectedMainBlock = expectedMain.block();
                main->processSamplesDown(expectedMainBlock);
                ASSERT_TRUE(sameBits(mainSignal.block(), expectedMain.block()));

                if (dryRuns)
                {
                    auto expectedDryBlock = expectedDry.block();
                    dry->processSamplesDown(expectedDryBlock);
                    ASSERT_TRUE(sameBits(drySignal.block(), expectedDry.block()));
                }
            }
        }
    }
}
