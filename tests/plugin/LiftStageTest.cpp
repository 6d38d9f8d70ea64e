#include "LiftStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
LiftStage::Filters flatFilters()
{
    const auto flat = []
    { return juce::dsp::IIR::Coefficients<float>::makePeakFilter(48000.0, 40.0f, 0.1f, 1.0f); };
    return {juce::dsp::IIR::Filter<float>(flat()), juce::dsp::IIR::Filter<float>(flat())};
}
} // namespace

// Back at a lift of exactly 1, the filters run on for one second of samples, whatever the block
// lengths, to let what they hold die away; then they are cleared and rest, until the lift moves.
TEST(LiftStage, RunsOnForASecondWhenFlatThenRestsCleared)
{
    constexpr double rate = 48000.0;
    auto filters = flatFilters();
    LiftStage stage(filters);
    stage.prepare(rate);
    EXPECT_FALSE(stage.runs()) << "prepared, the filters are clear";

    std::vector<float> left, right;
    int position = 0;
    const auto play = [&](int length)
    {
        left.resize(static_cast<size_t>(length));
        right.resize(static_cast<size_t>(length));

        for (int i = 0; i < length; ++i)
            left[size_t(i)] = right[size_t(i)] = 0.5f * std::sin(0.005f * static_cast<float>(position + i));

        float* channels[] = {left.data(), right.data()};
        stage.process(juce::dsp::AudioBlock<float>(channels, 2, static_cast<size_t>(length)));
        position += length;
    };

    stage.set({40.0f, 0.1f, 1.5f});
    ASSERT_TRUE(stage.runs());
    play(4800);

    // A second of flat blocks of uneven lengths, less one sample.
    const int second = static_cast<int>(rate);
    const int lengths[] = {1000, 1, 333, 4096};
    int flatFor = 0;

    for (int b = 0; flatFor + lengths[b % 4] < second - 1; ++b)
    {
        stage.set({40.0f, 0.1f, 1.0f});
        play(lengths[b % 4]);
        flatFor += lengths[b % 4];
        ASSERT_TRUE(stage.runs()) << "flat for " << flatFor << " samples only";
    }

    stage.set({40.0f, 0.1f, 1.0f});
    play(second - 1 - flatFor);
    ASSERT_TRUE(stage.runs());
    EXPECT_NE(stage.held(0), 0.0f) << "a second after a boost at 40 Hz and Q 0.1, a trace of it is left";

    play(1);
    EXPECT_FALSE(stage.runs());
    EXPECT_EQ(stage.held(0), 0.0f);
    EXPECT_EQ(stage.held(1), 0.0f);

    // At rest the filters pass the signal untouched and stay clear.
    stage.set({40.0f, 0.1f, 1.0f});
    play(512);
    EXPECT_EQ(left[100], 0.5f * std::sin(0.005f * static_cast<float>(position - 512 + 100)));
    EXPECT_EQ(stage.held(0), 0.0f);

    stage.set({40.0f, 0.1f, 1.0001f});
    EXPECT_TRUE(stage.runs()) << "the lift moves: the filters wake";
}
