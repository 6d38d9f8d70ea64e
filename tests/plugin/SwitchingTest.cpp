#include "ProcessorTestSupport.h"

#include "ChainModel.h"

using namespace TestSupport;

namespace
{
/** The largest second difference of a signal over [start, end): a click stands out in it. */
float largestSecondDifference(const std::vector<float>& samples, int start, int end)
{
    float largest = 0.0f;
    for (int n = std::max(2, start); n < end; ++n)
        largest = std::max(
            largest, std::abs(samples[size_t(n)] - 2.0f * samples[size_t(n - 1)] + samples[size_t(n - 2)]));
    return largest;
}
} // namespace

// The processor rests the side-chain filter while the detector does not hear it, the lift
// filter while it is flat and the dry path while its share is 0. Switching them back in must click
// no more than the chain that runs them all the time (the model) does, nor more than the tone
// itself curves.
TEST(Switching, SideChainLiftAndDryShareChangesWhileASinePlaysClickNoMoreThanTheFullChain)
{
    struct Case
    {
        const char* name;
        bool ChainSettings::*flag;
        float ChainSettings::*value;
        float from, to;
        int freqStep;
    };
    const Case cases[] = {
        {"side chain on, 30 Hz", &ChainSettings::sideChain, nullptr, 0.0f, 1.0f, 1},
        {"side chain on, 185 Hz", &ChainSettings::sideChain, nullptr, 0.0f, 1.0f, 5},
        {"side chain off", &ChainSettings::sideChain, nullptr, 1.0f, 0.0f, 3},
        {"lift up", nullptr, &ChainSettings::lift, 1.0f, 1.5f, 1},
        {"lift back to flat", nullptr, &ChainSettings::lift, 1.5f, 1.0f, 2},
        {"dry share up from 0", nullptr, &ChainSettings::wetDry, 0.0f, 30.0f, 1},
        {"dry share down to 0", nullptr, &ChainSettings::wetDry, 30.0f, 0.0f, 1},
    };

    for (const auto& c : cases)
    {
        for (const int os : {0, 2, 3})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", os " << os);
            ChainSettings settings;
            settings.thresholdKnob = 24.0f; // compressing
            settings.attackStep = 5;        // 10 ms
            settings.freqStep = c.freqStep;
            const auto change = [&c](ChainSettings& s, float v)
            {
                if (c.flag != nullptr)
                    s.*c.flag = v != 0.0f;
                else
                    s.*c.value = v;
            };
            change(settings, c.from);

            CorvathAudioProcessor processor;
            settings.applyTo(processor);
            set(processor, "os", float(os));
            processor.prepareToPlay(sampleRate, blockSize);
            ChainModel model(settings, os);

            const auto tone = sine(110.0, 0.5f);
            const int settle = 40, after = 8, switchAt = settle * blockSize;
            std::vector<float> out, modelOut;

            for (int b = 0; b < settle + after; ++b)
            {
                if (b == settle)
                {
                    change(settings, c.to);
                    settings.applyTo(processor);
                    model.settings = settings;
                }

                const auto block = run(processor, tone, 1, 2, blockSize, b * blockSize)[0];
                out.insert(out.end(), block.begin(), block.end());

                model.startBlock();
                for (int i = 0; i < blockSize; ++i)
                {
                    float left = tone(b * blockSize + i, 0), right = tone(b * blockSize + i, 1);
                    model.process(left, right);
                    modelOut.push_back(left);
                }
            }

            const float tonesOwn = largestSecondDifference(out, switchAt - 4 * blockSize, switchAt);
            const float fullChain = largestSecondDifference(modelOut, switchAt, switchAt + after * blockSize);
            const float switched = largestSecondDifference(out, switchAt, switchAt + after * blockSize);
            EXPECT_LE(switched, 1.1f * std::max(tonesOwn, fullChain));
        }
    }
}
