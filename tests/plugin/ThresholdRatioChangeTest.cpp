#include "ProcessorTestSupport.h"

#include <array>
#include <functional>
#include <memory>

using namespace TestSupport;

namespace
{
/** A sine at -6 dBFS through the processor in blocks short enough for a ramp of a knob from
    block to block, while the threshold or the ratio knob moves every 4096 samples. A change that
    moves the gain within a few samples shows as a sample-to-sample change of the output many
    times the sine's own, most of all on a low tone, whose wave moves slowly. */
constexpr int shortBlock = 32;
constexpr int settleBlocks = 750;  // half a second: detector, smoothers and gain stages settle
constexpr int blocksPerHold = 128; // 4096 samples, eight blocks of 512, between changes
constexpr int rampBlocks = 30;     // 20 ms, the time the engine's smoothers take
constexpr double tonesHz[] = {220.0, 55.0};

std::unique_ptr<CorvathAudioProcessor> makeProcessor(int ratioStep, float thresholdKnob, int os)
{
    auto processor = std::make_unique<CorvathAudioProcessor>();
    set(*processor, "knob3", thresholdKnob);
    set(*processor, "knob4", float(ratioStep));
    set(*processor, "os", float(os));
    processor->prepareToPlay(sampleRate, shortBlock);
    return processor;
}

/** Runs settleBlocks and then `holds` holds of blocksPerHold, calling `beforeBlock` with the
    block's index in the holds (negative while settling); returns the left output. */
std::vector<float> runSine(CorvathAudioProcessor& processor, double toneHz, int holds,
                           const std::function<void(int)>& beforeBlock)
{
    const auto tone = sine(toneHz, 0.5f);
    std::vector<float> out;

    for (int b = -settleBlocks; b < holds * blocksPerHold; ++b)
    {
        beforeBlock(b);
        const auto block = run(processor, tone, 1, 2, shortBlock, (b + settleBlocks) * shortBlock)[0];
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

/** The largest change from one sample to the next once the processor has settled. */
float largestChange(const std::vector<float>& out)
{
    float largest = 0.0f;
    for (size_t i = settleBlocks * shortBlock; i < out.size(); ++i)
        largest = std::max(largest, std::abs(out[i] - out[i - 1]));
    return largest;
}
} // namespace

TEST(ThresholdRatioChange, ThresholdStepsAreAsSmoothAsRampsAtEveryRatioAndOversampling)
{
    const float knobs[] = {6.0f, 18.0f};
    const int holds = 6;

    for (const double toneHz : tonesHz)
    {
        for (const int os : {0, 3})
        {
            for (int ratioStep = 1; ratioStep <= 4; ++ratioStep)
            {
                SCOPED_TRACE(testing::Message()
                             << toneHz << " Hz, ratio step " << ratioStep << ", os " << os);
                auto stepped = makeProcessor(ratioStep, knobs[1], os);
                auto ramped = makeProcessor(ratioStep, knobs[1], os);

                // The threshold knob alternates between 6 and 18, at once or along a 20 ms ramp.
                const auto steppedOut =
                    runSine(*stepped, toneHz, holds,
                            [&](int b)
                            {
                                if (b >= 0 && b % blocksPerHold == 0)
                                    set(*stepped, "knob3", knobs[(b / blocksPerHold) % 2]);
                            });
                const auto rampedOut = runSine(
                    *ramped, toneHz, holds,
                    [&](int b)
                    {
                        const int inHold = b % blocksPerHold;
                        if (b < 0 || inHold >= rampBlocks)
                            return;
                        const float to = knobs[(b / blocksPerHold) % 2];
                        const float from = knobs[(b / blocksPerHold + 1) % 2];
                        set(*ramped, "knob3", from + (to - from) * float(inHold + 1) / float(rampBlocks));
                    });

                EXPECT_LE(largestChange(steppedOut), 1.5f * largestChange(rampedOut));
            }
        }
    }
}

TEST(ThresholdRatioChange, RatioStepsAreAsSmoothAsCrossfadesAtEveryOversampling)
{
    // Every ratio step to every other once.
    const int sequence[] = {1, 2, 1, 3, 1, 4, 2, 3, 2, 4, 3, 4, 1};
    const int holds = int(std::size(sequence));
    const float thresholdKnob = 12.0f;

    for (const double toneHz : tonesHz)
    {
        for (const int os : {0, 3})
        {
            SCOPED_TRACE(testing::Message() << toneHz << " Hz, os " << os);
            auto stepped = makeProcessor(sequence[0], thresholdKnob, os);
            const auto steppedOut =
                runSine(*stepped, toneHz, holds,
                        [&](int b)
                        {
                            if (b >= 0 && b % blocksPerHold == 0)
                                set(*stepped, "knob4", float(sequence[b / blocksPerHold]));
                        });

            // A ratio has no values between its steps: the smooth form of each change is a 20 ms
            // crossfade from the output settled at the old step to the output settled at the new.
            std::array<std::vector<float>, 4> settled;
            for (int ratioStep = 1; ratioStep <= 4; ++ratioStep)
            {
                auto processor = makeProcessor(ratioStep, thresholdKnob, os);
                settled[size_t(ratioStep - 1)] = runSine(*processor, toneHz, holds, [](int) {});
            }

            std::vector<float> crossfade(settled[size_t(sequence[0] - 1)]);
            const size_t start = settleBlocks * shortBlock, holdLength = blocksPerHold * shortBlock;
            for (size_t i = start; i < crossfade.size(); ++i)
            {
                const size_t hold = (i - start) / holdLength, inHold = (i - start) % holdLength;
                const auto& to = settled[size_t(sequence[hold] - 1)];
                const auto& from = settled[size_t(sequence[hold == 0 ? 0 : hold - 1] - 1)];
                const float share = std::min(1.0f, float(inHold + 1) / float(rampBlocks * shortBlock));
                crossfade[i] = from[i] + (to[i] - from[i]) * share;
            }

            EXPECT_LE(largestChange(steppedOut), 1.5f * largestChange(crossfade));
        }
    }
}
