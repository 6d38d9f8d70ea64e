#include "GainStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

// The stage skips the framework's per-sample work once a ramp has ended, and all work at a gain of
// 1: its samples must be the framework gain's, bit for bit, through ramps, their ends inside a
// block, a target of 1, targets set twice in a block and blocks of any length.
TEST(GainStage, GivesTheFrameworkGainsSamplesBitForBit)
{
    struct Step
    {
        std::vector<float> targets; // set in turn before the block
        int length;
    };
    const Step steps[] = {
        {{0.5f}, 512},       // the first ramp, from 0
        {{0.5f}, 700},       // it ends inside this block
        {{0.5f}, 64},        // at rest
        {{1.0f}, 100},       // ramping to 1
        {{1.0f}, 2000},      // at rest at 1: untouched
        {{0.25f, 2.0f}, 37}, // two targets in a row
        {{2.0f}, 1},         {{0.0f}, 3000}, {{0.0f}, 16},
    };

    const juce::dsp::ProcessSpec spec{48000.0, 4096, 2};
    juce::dsp::Gain<float> gain, reference;
    GainStage stage(gain);
    stage.prepare(spec);
    reference.prepare(spec);
    reference.setRampDurationSeconds(0.02);

    int position = 0;

    for (const auto& step : steps)
    {
        for (const float target : step.targets)
        {
            stage.set(target);
            reference.setGainLinear(target);
        }

        std::vector<float> samples[2], expected[2];

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < step.length; ++i)
                samples[ch].push_back(std::sin(0.01f * static_cast<float>(position + i)) - 0.3f * ch);

        expected[0] = samples[0];
        expected[1] = samples[1];
        float* channels[] = {samples[0].data(), samples[1].data()};
        float* expectedChannels[] = {expected[0].data(), expected[1].data()};
        const auto length = static_cast<size_t>(step.length);
        juce::dsp::AudioBlock<float> block(channels, 2, length), expectedBlock(expectedChannels, 2, length);

        stage.process(block);
        reference.process(juce::dsp::ProcessContextReplacing<float>(expectedBlock));

        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < length; ++i)
                ASSERT_TRUE(sameBits(samples[ch][i], expected[ch][i]))
                    << "sample " << position + static_cast<int>(i) << " of channel " << ch;

        position += step.length;
    }
}
