#include "OversamplingStage.h"
#include "SideChainStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int sliceLength = 256;

/** A side chain and the oversampling it runs through, as the processor holds them. */
struct SideChainPath
{
    FastLadderFilter filter;
    juce::AudioBuffer<float> buffer;
    OversamplerSet mainOversamplers, sideChainOversamplers, dryOversamplers;
    SideChainStage stage{filter, buffer, sideChainOversamplers};
    OversamplingStage oversampling{mainOversamplers, sideChainOversamplers, dryOversamplers};
    int position = 0;

    explicit SideChainPath(int os)
    {
        oversampling.prepare(2, sliceLength);
        stage.prepare({48000.0, sliceLength, 2}, sliceLength);
        oversampling.set(os);
    }

    /** A slice of a stereo tone with the side chain on or off; what the detector hears, if any. */
    std::vector<float> play(bool on)
    {
        stage.set({on, 60.0f, 0.3f, 0.5f});
        std::vector<float> left, right;

        for (int i = 0; i < sliceLength; ++i)
        {
            left.push_back(0.8f * std::sin(0.02f * static_cast<float>(position + i)));
            right.push_back(0.1f);
        }

        position += sliceLength;
        float* channels[] = {left.data(), right.data()};
        const juce::dsp::AudioBlock<float> main(channels, 2, sliceLength);
        const auto frames = oversampling.up(main, {}, stage.process(main));
        stage.applyLevel(frames.sideChain);

        if (frames.sideChain.getNumChannels() == 0)
            return {};

        const float* heard = frames.sideChain.getChannelPointer(0);
        return {heard, heard + frames.sideChain.getNumSamples()};
    }
};
} // namespace

// The side chain rests while it is off. Switched on, off and on again, it must start as afresh:
// what the detector hears from then on is what a side chain switched on for the first time
// there gives, bit for bit, at every oversampling factor.
TEST(SideChainStage, ComingBackAfterARestItStartsAfresh)
{
    for (const int os : {0, 1, 3})
    {
        SCOPED_TRACE(testing::Message() << "os " << os);
        SideChainPath returning(os), fresh(os);

        for (int slice = 0; slice < 20; ++slice)
            EXPECT_FALSE(returning.play(true).empty());

        for (int slice = 0; slice < 10; ++slice)
        {
            EXPECT_TRUE(returning.play(false).empty());
            fresh.play(false);
        }

        fresh.position = returning.position;

        for (int slice = 0; slice < 10; ++slice)
        {
            const auto heard = returning.play(true);
            const auto expected = fresh.play(true);
            ASSERT_EQ(heard.size(), static_cast<size_t>(sliceLength << os));
            ASSERT_EQ(std::memcmp(heard.data(), expected.data(), heard.size() * sizeof(float)), 0)
                << "slice " << slice << " after the side chain came back";
        }
    }
}
