/*
 * Checks the gain-reduction needle. NeedlePosition::curve maps a gain reduction in decibels to a
 * position that peaks near 0.742 at 0 dB and falls toward 0 as reduction deepens.
 * NeedlePosition::next moves the needle one step toward that position. The processor stores the
 * result in gainReductionMeter on every processBlock, empty blocks included, and preparation
 * leaves it alone.
 */
#include "NeedlePosition.h"
#include "ProcessorTestSupport.h"

using namespace TestSupport;

TEST(Needle, CurveFromGainReduction)
{
    struct Case
    {
        float gainReductionDb, position;
    };
    const Case cases[] = {{0.0f, 0.7419f},   {-1.0f, 0.6294f},  {-2.0f, 0.5334f},
                          {-3.0f, 0.4533f},  {-6.0f, 0.2843f},  {-10.0f, 0.1577f},
                          {-20.0f, 0.0388f}, {-40.0f, 0.0034f}, {-300.0f, 0.000265f}};

    for (const auto& c : cases)
        EXPECT_NEAR(NeedlePosition::curve(c.gainReductionDb), c.position, 5.0e-5f) << c.gainReductionDb;
}

TEST(Needle, CurveStaysInsideZeroToOne)
{
    for (float g = 0.0f; g > -200.0f; g -= 0.25f)
    {
        const float p = NeedlePosition::curve(g);
        ASSERT_GE(p, 0.000265f) << g;
        ASSERT_LE(p, 0.742f) << g;
    }

    // NaN and inputs far above 0 dB both give 0, rather than the curve's value there.
    EXPECT_EQ(NeedlePosition::curve(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(NeedlePosition::curve(40.0f), 0.0f)
        << "far beyond the curve's peak the polynomial turns negative";
}

TEST(Needle, SettlesAtTheCurveValueOfASteadyGainReduction)
{
    for (float g : {0.0f, -6.0f, -20.0f})
    {
        float needle = 0.0f;
        for (int block = 0; block < 200; ++block)
            needle = NeedlePosition::next(needle, g);
        EXPECT_NEAR(needle, NeedlePosition::curve(g), 1.0e-6f) << g;
    }

    // next keeps 0.85 of the old position and adds 0.15 of the target. For example, 0.5 toward −6
    // dB gives 0.425 + 0.0426 = 0.4676. Over 200 blocks the remaining gap shrinks by 0.85^200, far
    // below 1e-6.
    EXPECT_NEAR(NeedlePosition::next(0.5f, -6.0f), 0.85f * 0.5f + 0.15f * 0.2843f, 1.0e-5f);
}

TEST(Needle, ApproachesItsRestBlockByBlockWhileNothingIsCompressed)
{
    struct Case
    {
        int blocks;
        float position;
    };
    // From 0 the needle closes 15% of the gap to the 0 dB value 0.7419 each block. One block gives
    // 0.15 × 0.7419 ≈ 0.111, and five give 0.7419 × (1 − 0.85^5) ≈ 0.413.
    const Case cases[] = {{1, 0.111f}, {5, 0.413f}, {10, 0.596f}, {20, 0.713f}, {40, 0.741f}};

    CorvathAudioProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);

    int done = 0;
    for (const auto& c : cases)
    {
        run(
            processor, [](int, int) { return 0.0f; }, c.blocks - done);
        done = c.blocks;
        EXPECT_NEAR(processor.gainReductionMeter.load(), c.position, 0.001f) << c.blocks << " blocks";
    }
}

TEST(Needle, EmptyBlocksStillMoveItWithTheLastGainReduction)
{
    CorvathAudioProcessor processor;
    set(processor, "knob3", 24.0f);
    processor.prepareToPlay(sampleRate, blockSize);
    run(processor, sine(1000.0, 0.8f), 3);

    // Three loud blocks with knob3 at 24 leave a reduction below −3 dB, so each needle step below
    // is large enough to see.
    const float gainReduction = processor.compressor.getGainReduction();
    ASSERT_LT(gainReduction, -3.0f);

    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;

    for (int i = 0; i < 3; ++i)
    {
        const float before = processor.gainReductionMeter.load();
        processor.processBlock(empty, midi);

        // An empty block leaves the compressor's reduction as it was, yet still steps the needle
        // from its old position toward that reduction's curve value.
        EXPECT_EQ(processor.gainReductionMeter.load(), NeedlePosition::next(before, gainReduction));
        EXPECT_NE(processor.gainReductionMeter.load(), before);
        EXPECT_EQ(processor.compressor.getGainReduction(), gainReduction);
    }
}

TEST(Needle, PreparationLeavesItWhereItWas)
{
    CorvathAudioProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    run(
        processor, [](int, int) { return 0.0f; }, 5);
    const float before = processor.gainReductionMeter.load();

    // A second prepareToPlay must not reset the meter, so the needle does not jump back to 0.
    processor.prepareToPlay(sampleRate, blockSize);

    EXPECT_EQ(processor.gainReductionMeter.load(), before);
}
