// The built binaries driven as a careless host and a broken upstream plug-in would drive them:
// every sample rate and block size, every oversampling factor, loud noise, non-finite bursts and
// absurdly large samples. The output must stay finite, come back to normal, and leave every
// parameter in its range.

#include "hosted_test.h"

#include <limits>
#include <random>

namespace tessaryl::host
{
namespace
{

/** Runs `input` through the plug-in in blocks of the given size, in place. */
void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int size)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += size)
    {
        const auto length = juce::jmin (size, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        plugin.processBlock (block, midi);
    }
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (channel, i)))
                return false;

    return true;
}

void fillWithNoise (juce::AudioBuffer<float>& audio, int start, int length, float peak, std::mt19937& generator)
{
    std::uniform_real_distribution<float> noise (-peak, peak);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = start; i < start + length; ++i)
            audio.setSample (channel, i, noise (generator));
}

class HostedStress : public HostedTest
{
};

TEST_P (HostedStress, EveryRateBlockSizeAndOversamplingSurvivesLoudNoiseBurstsAndHugeSamples)
{
    constexpr float quiet = 0.1f, loud = 15.85f; // -20 and +24 dBFS
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
    const int blockSizes[] = { 1, 64, 512, 4096 };

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    std::mt19937 generator (21);
    int run = 0;

    for (const auto rate : rates)
    {
        for (int os = 0; os <= 3; ++os)
        {
            const auto size = blockSizes[run++ % std::size (blockSizes)];
            SCOPED_TRACE (testing::Message() << rate << " Hz, os " << os << ", blocks of " << size);

            plugin->prepareToPlay (rate, size);
            setParameter (*plugin, GetParam(), "os", (float) os);

            // 20 ms quiet, 20 ms loud, then a burst of NaN, infinities and a 1e20 sample, then
            // 200 ms quiet again: past the 100 ms release.
            const auto segment = (int) (rate * 0.02);
            const auto recovery = (int) (rate * 0.2);
            juce::AudioBuffer<float> audio (2, 2 * segment + 32 + recovery);
            fillWithNoise (audio, 0, segment, quiet, generator);
            fillWithNoise (audio, segment, segment, loud, generator);
            fillWithNoise (audio, 2 * segment, 32 + recovery, quiet, generator);
            const float bad[] = { std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  1.0e20f };
            for (int i = 0; i < 16; ++i)
                audio.setSample (i % 2, 2 * segment + i, bad[i % 4]);

            const auto tail = audio.getNumSamples() - segment;
            const auto inputLevel = rmsDecibels (audio, tail, audio.getNumSamples());
            processInBlocks (*plugin, audio, size);

            EXPECT_TRUE (allFinite (audio));
            // The defaults leave quiet noise uncompressed, with the engine's 1 dB make-up.
            EXPECT_NEAR (rmsDecibels (audio, tail, audio.getNumSamples()) - inputLevel, 1.0, 1.0);

            for (auto* parameter : plugin->getParameters())
            {
                const auto value = parameter->getValue();
                EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << parameter->getName (64) << " at " << value;
            }

            plugin->releaseResources();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltBinaries, HostedStress, everyBuiltBinary(), formatTestName);

TEST (HostedStressVst3, TenSecondsOfNoiseAt384kHzAnd8xStayFinite)
{
    constexpr double rate = 384000.0;
    PluginHost host;
    juce::String error;
    auto plugin = host.load (Format::vst3, error);
    ASSERT_NE (plugin, nullptr) << error;

    plugin->prepareToPlay (rate, 512);
    setParameter (*plugin, Format::vst3, "os", 3.0f);

    std::mt19937 generator (4);
    juce::AudioBuffer<float> audio (2, (int) rate);
    bool finite = true;
    double lastLevel = 0.0;

    for (int second = 0; second < 10; ++second)
    {
        fillWithNoise (audio, 0, audio.getNumSamples(), 0.1f, generator);
        const auto inputLevel = rmsDecibels (audio, 0, audio.getNumSamples());
        processInBlocks (*plugin, audio, 512);
        finite = finite && allFinite (audio);
        lastLevel = rmsDecibels (audio, 0, audio.getNumSamples()) - inputLevel;
    }

    EXPECT_TRUE (finite);
    EXPECT_NEAR (lastLevel, 1.0, 0.5);
    plugin->releaseResources();
}

} // namespace
} // namespace tessaryl::host
