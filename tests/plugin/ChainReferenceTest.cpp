#include "ProcessorTestSupport.h"

#include "ChainModel.h"

#include <random>

using namespace TestSupport;

TEST(ChainReference, ProcessorRunsTheChainOfItsModel)
{
    // Every knob away from its first step and every switch on.
    ChainSettings settings;
    settings.wetDry = 30.0f;
    settings.inputGainDb = 6.0f;
    settings.thresholdKnob = 15.0f;
    settings.makeupDb = 3.0f;
    settings.lift = 1.5f;
    settings.ratioStep = 3;
    settings.attackStep = 4;
    settings.releaseStep = 2;
    settings.freqStep = 4;
    settings.autoGain = settings.sideChain = settings.transX = true;

    for (const int os : {0, 2, 3})
    {
        SCOPED_TRACE(testing::Message() << "os " << os);
        CorvathAudioProcessor processor;
        settings.applyTo(processor);
        set(processor, "os", float(os));
        processor.prepareToPlay(sampleRate, blockSize);

        // A bass-heavy tone with noise, different on the two channels, loud enough to compress.
        std::mt19937 generator(9);
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        const int numBlocks = 24;
        std::vector<float> input[2];
        for (int n = 0; n < numBlocks * blockSize; ++n)
            for (int ch = 0; ch < 2; ++ch)
                input[ch].push_back(float(0.4 * std::sin(2.0 * juce::MathConstants<double>::pi *
                                                         (ch == 0 ? 90.0 : 130.0) * n / sampleRate)) +
                                    noise(generator));

        const auto out = run(
            processor, [&](int n, int ch) { return input[ch][size_t(n)]; }, numBlocks);

        // Relative to the output, which AutoGain and the saturation bring up to about 2.5.
        ChainModel model(settings, os);
        const float largestDifference = largestRelativeDifference(out, model.render(input));
        // Float rounding in a different order of operations; a wrong step row, a filter left
        // out or a stage in the wrong place differs by percents. The lift, a single-precision
        // peak filter at 100 Hz, turns a change in the last place of its input into changes of
        // up to about 2.5e-4 of its output (its own rounding noise, which then falls
        // differently): the saturation's arctangent, within 2 units in the last place of the
        // model's std::atan, moves the output that much, and 3.5e-7 with the lift at rest.
        EXPECT_LT(largestDifference, 5e-4f);
    }
}
