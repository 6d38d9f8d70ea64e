#include "DryStage.h"
#include "OversamplingStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int maxSlice = 512;
constexpr int historyLength = 256;

float input(int n, int channel)
{
    return 0.6f * std::sin(0.013f * static_cast<float>(n)) + (channel == 0 ? 0.1f : -0.2f);
}
} // namespace

// While the dry share is 0 the dry path rests, keeping the latest input of slices of any length.
// Coming back, its oversamplers take that up again: from then on the dry signal is, bit for bit,
// that of cleared oversamplers that were given the last 256 input samples before it.
TEST(DryStage, ComingBackItsOversamplersTakeUpTheLatestInput)
{
    for (const int os : {1, 3})
    {
        SCOPED_TRACE(testing::Message() << "os " << os);
        juce::AudioBuffer<float> buffer;
        juce::dsp::Gain<float> gain;
        OversamplerSet mainOversamplers, sideChainOversamplers, dryOversamplers;
        DryStage stage(buffer, dryOversamplers, gain);
        OversamplingStage oversampling(mainOversamplers, sideChainOversamplers, dryOversamplers);
        oversampling.prepare(2, maxSlice);
        stage.prepare({48000.0, maxSlice, 2}, maxSlice);
        oversampling.set(os);

        juce::dsp::Oversampling<float> reference(2, static_cast<size_t>(os),
                                                 juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                 true, false);
        reference.initProcessing(maxSlice);

        std::vector<float> samples[2];
        int position = 0;

        /** Plays a slice with the share; returns the dry signal before it is mixed in, or nothing
            while the stage rests. */
        const auto play = [&](float share, int length)
        {
            stage.set({share, os});

            for (int ch = 0; ch < 2; ++ch)
            {
                samples[ch].resize(static_cast<size_t>(length));
                for (int i = 0; i < length; ++i)
                    samples[ch][size_t(i)] = input(position + i, ch);
            }

            position += length;
            float* channels[] = {samples[0].data(), samples[1].data()};
            const juce::dsp::AudioBlock<float> main(channels, 2, static_cast<size_t>(length));
            const auto dry = stage.process(main);
            oversampling.up(main, dry, {});
            oversampling.down(main, dry);

            std::vector<std::vector<float>> drySignal;
            for (size_t ch = 0; ch < dry.getNumChannels(); ++ch)
                drySignal.emplace_back(dry.getChannelPointer(ch), dry.getChannelPointer(ch) + length);

            stage.mixInto(main, dry);
            return drySignal;
        };

        const int lengths[] = {512, 1, 37, 300, 64, 255, 2};

        for (int slice = 0; slice < 10; ++slice)
            EXPECT_FALSE(play(0.5f, lengths[slice % 7]).empty());

        // Down to 0: the ramp ends within 20 ms, then the stage rests.
        for (int slice = 0; !play(0.0f, lengths[slice % 7]).empty(); ++slice)
            ASSERT_LT(slice, 100);

        for (int slice = 0; slice < 12; ++slice)
            EXPECT_TRUE(play(0.0f, lengths[slice % 7]).empty());

        // The reference takes up the same samples from silence.
        std::vector<float> history[2];
        for (int ch = 0; ch < 2; ++ch)
            for (int n = position - historyLength; n < position; ++n)
                history[ch].push_back(input(n, ch));
        float* historyChannels[] = {history[0].data(), history[1].data()};
        juce::dsp::AudioBlock<float> historyBlock(historyChannels, 2, historyLength);
        reference.processSamplesUp(historyBlock);
        reference.processSamplesDown(historyBlock);

        for (int slice = 0; slice < 10; ++slice)
        {
            const int length = lengths[slice % 7];
            const auto dry = play(0.5f, length);
            ASSERT_EQ(dry.size(), 2u);

            std::vector<float> expected[2];
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    expected[ch].push_back(input(position - length + i, ch));
            float* expectedChannels[] = {expected[0].data(), expected[1].data()};
            juce::dsp::AudioBlock<float> expectedBlock(expectedChannels, 2, static_cast<size_t>(length));
            reference.processSamplesUp(expectedBlock);
            reference.processSamplesDown(expectedBlock);

            for (size_t ch = 0; ch < 2; ++ch)
                ASSERT_EQ(std::memcmp(dry[ch].data(), expected[ch].data(), size_t(length) * sizeof(float)), 0)
                    << "slice " << slice << " after the return, channel " << ch;
        }
    }
}
