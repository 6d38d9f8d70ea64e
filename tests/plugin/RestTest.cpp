// The dry path rests while its share is 0 and the lift filters while the lift is flat; coming
// back, or clearing, must sound as if they had never stopped. Each run is held to the same run
// with the setting one step away, where nothing rests: a click stands out in the second
// difference of the output.

#include "ProcessorTestSupport.h"

#include "ChainModel.h"

using namespace TestSupport;

namespace
{
/** Feeds a processor consecutive blocks of a stereo sine, of any lengths, and keeps the left output. */
class SineFeed
{
public:
    SineFeed(CorvathAudioProcessor& processorToFeed, double rate, double frequency, float amplitude)
        : processor(processorToFeed), step(2.0 * juce::MathConstants<double>::pi * frequency / rate),
          level(amplitude)
    {
    }

    void play(int numSamples)
    {
        buffer.setSize(2, numSamples, false, false, true);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample =
                level * static_cast<float>(std::sin(step * static_cast<double>(position + i)));
            buffer.setSample(0, i, sample);
            buffer.setSample(1, i, sample);
        }

        processor.processBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + numSamples);
        position += numSamples;
    }

    void playBlocks(int numBlocks, int samplesPerBlock)
    {
        for (int b = 0; b < numBlocks; ++b)
            play(samplesPerBlock);
    }

    int position = 0;
    std::vector<float> left;

private:
    CorvathAudioProcessor& processor;
    double step;
    float level;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

float largestSecondDifference(const std::vector<float>& samples, int start, int end)
{
    float largest = 0.0f;
    for (int n = std::max(2, start); n < std::min(end, static_cast<int>(samples.size())); ++n)
        largest = std::max(
            largest, std::abs(samples[size_t(n)] - 2.0f * samples[size_t(n - 1)] + samples[size_t(n - 2)]));
    return largest;
}

constexpr int smallBlock = 32;
constexpr int rampBlocks = 960 / smallBlock; // the gain stages' 20 ms at 48 kHz

/** Blocks of 32 samples of a tone through a processor at the given oversampling: the dry share at
    `zero` for a long while, then at 100 %, back to `zero` until its ramp has ended, one block
    of `rest` samples, and back to 100 %, where `returnsAt` is. Returns the left output. */
std::vector<float> dryShareReturning(int preparedBlockSize, int os, int rest, float zero, int& returnsAt)
{
    CorvathAudioProcessor processor;
    set(processor, "os", static_cast<float>(os));
    set(processor, "knob1", zero);
    processor.prepareToPlay(sampleRate, preparedBlockSize);
    SineFeed feed(processor, sampleRate, 110.0, 0.5f);

    feed.playBlocks(40, smallBlock);
    set(processor, "knob1", 100.0f);
    feed.playBlocks(2 * rampBlocks, smallBlock);
    set(processor, "knob1", zero);
    feed.playBlocks(rampBlocks, smallBlock);
    feed.play(rest);
    set(processor, "knob1", 100.0f);
    returnsAt = feed.position;
    feed.playBlocks(2 * rampBlocks, smallBlock);
    return feed.left;
}
} // namespace

// The dry share goes from 100 % to 0 and, after a rest of a few samples, back to 100 %. Its
// oversamplers stopped for the rest and are taken up again; what they put out must be what they
// would have put out had they run on: as in the same run with the smallest share above 0 in
// place of 0, which never rests.
TEST(Rest, TheDryShareComesBackAfterAShortRestAsIfItHadNeverStopped)
{
    // Prepared for blocks of 32, the history that takes the oversamplers up again is replayed in
    // several pieces.
    for (const int prepared : {smallBlock, blockSize})
    {
        for (const int os : {1, 2, 3})
        {
            for (const int rest : {0, 1, 4, 16})
            {
                SCOPED_TRACE(testing::Message() << "prepared for " << prepared << ", os " << os
                                                << ", rest of " << rest << " samples");
                int returnsAt = 0;
                const auto resting = dryShareReturning(prepared, os, rest, 0.0f, returnsAt);
                const auto neverResting = dryShareReturning(prepared, os, rest, 0.0001f, returnsAt);

                const int from = returnsAt - smallBlock, to = returnsAt + 2 * rampBlocks * smallBlock;
                EXPECT_LE(largestSecondDifference(resting, from, to),
                          1.5f * largestSecondDifference(neverResting, from, to));

                float largestDifference = 0.0f;
                for (int n = from; n < to; ++n)
                    largestDifference =
                        std::max(largestDifference, std::abs(resting[size_t(n)] - neverResting[size_t(n)]));
                EXPECT_LT(largestDifference, 1.0e-5f) << "the runs differ by more than -100 dBFS";
            }
        }
    }
}

// A lift back at exactly 1 leaves the filter flat; a second later it is cleared and rests. The
// clear must not be heard at any rate, however low the lift's frequency lies against the rate.
TEST(Rest, TheLiftRestsWithoutAStepAtEveryRate)
{
    for (const double rate : {8000.0, 44100.0, 96000.0, 192000.0, 384000.0})
    {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        std::vector<float> outputs[2];
        int flatFrom = 0;

        // Run 0 goes back to exactly 1 and rests; run 1 stays one step above 1 and never rests.
        for (int run = 0; run < 2; ++run)
        {
            CorvathAudioProcessor processor;
            set(processor, "knob9", 1.5f); // at 40 Hz, Q 0.1: the slowest of the lift's filters
            processor.prepareToPlay(rate, blockSize);
            SineFeed feed(processor, rate, 40.0, 0.5f);

            const int second = static_cast<int>(rate);
            feed.playBlocks(second / 2 / blockSize, blockSize);
            set(processor, "knob9", run == 0 ? 1.0f : 1.0001f);
            flatFrom = feed.position;
            feed.playBlocks(2 * second / blockSize, blockSize);
            outputs[run] = feed.left;
        }

        // From when the change itself has died away until well after the clear.
        const int from = flatFrom + static_cast<int>(rate / 2), to = flatFrom + static_cast<int>(1.5 * rate);
        EXPECT_LE(largestSecondDifference(outputs[0], from, to),
                  1.5f * largestSecondDifference(outputs[1], from, to));
    }
}

// Back at exactly 1, the lift filter runs on for a second before it rests: until then it still
// adds what it holds of the boost. Over more than a second from the change, the processor must
// stay with the chain that never rests its lift (the model), also where the rest begins. The tone
// stops at the change, so that what the filter holds is heard alone.
TEST(Rest, TheLiftRunsOnForASecondAsTheChainThatNeverRests)
{
    ChainSettings settings;
    settings.lift = 1.5f; // at 40 Hz, Q 0.1: the slowest of the lift's filters
    CorvathAudioProcessor processor;
    settings.applyTo(processor);
    processor.prepareToPlay(sampleRate, blockSize);
    ChainModel model(settings, 0);

    const int changeBlock = 20, numBlocks = changeBlock + 2 * static_cast<int>(sampleRate) / blockSize;
    const auto toneUntilTheChange = sine(40.0, 0.5f);
    const auto tone = [&](int n, int channel)
    { return n < changeBlock * blockSize ? toneUntilTheChange(n, channel) : 0.0f; };
    float largestDifference = 0.0f;
    int largestAt = 0;

    for (int b = 0; b < numBlocks; ++b)
    {
        if (b == changeBlock)
        {
            settings.lift = 1.0f;
            settings.applyTo(processor);
            model.settings = settings;
        }

        const auto out = run(processor, tone, 1, 2, blockSize, b * blockSize)[0];
        model.startBlock();

        for (int i = 0; i < blockSize; ++i)
        {
            float left = tone(b * blockSize + i, 0), right = tone(b * blockSize + i, 1);
            model.process(left, right);

            if (const float difference = std::abs(out[size_t(i)] - left); difference > largestDifference)
            {
                largestDifference = difference;
                largestAt = b * blockSize + i;
            }
        }
    }

    // Float rounding apart (a few millionths); what the filter still holds a tenth of a second
    // after the change is near a thousandth.
    EXPECT_LT(largestDifference, 1.0e-5f)
        << "at sample " << largestAt << ", " << (largestAt - changeBlock * blockSize) / sampleRate
        << " s after the change";
}
