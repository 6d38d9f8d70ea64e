// The latency a host reads for each oversampling choice, and when it sees a change.

#include "MeasuredDelay.h"
#include "hosted_test.h"

#include <array>

namespace tessaryl::host
{
namespace
{

class HostedLatency : public PreparedInstanceTest
{
protected:
    bool latencyBecomes (int expected)
    {
        return pumpUntil ([&] { return plugin->getLatencySamples() == expected; }, 3000);
    }
};

TEST_P (HostedLatency, IsZeroWithOversamplingOff)
{
    processSilentBlock (*plugin);
    pumpMessages (50);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

// Nor does the host keep feeding the plug-in once its input has ended: there is no tail.
TEST_P (HostedLatency, ReportsNoTail)
{
    processSilentBlock (*plugin);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST_P (HostedLatency, FollowsTheOversamplingChoiceFromTheNextBlockOn)
{
    // Every factor and back to off; each step changes what the host reads.
    for (const int k : { 1, 3, 0, 2, 1 })
    {
        SCOPED_TRACE ("os index " + std::to_string (k));
        const auto before = plugin->getLatencySamples();
        const auto expected = expectedLatency (k);
        ASSERT_NE (before, expected);

        setParameter (*plugin, GetParam(), "os", (float) k);
        pumpMessages (50);
        EXPECT_EQ (plugin->getLatencySamples(), before) << "changed before any block ran";

        processSilentBlock (*plugin);
        EXPECT_TRUE (latencyBecomes (expected)) << "latency " << plugin->getLatencySamples() << ", expected " << expected;
    }
}

// What the host compensates is the delay the oversampling adds to the audio: the group delay of
// a quiet impulse's response (far below the threshold, so the chain is linear) against the same
// chain without oversampling, which has filters of its own. It must be the reported latency to
// within half a sample at every factor.
TEST_P (HostedLatency, IsTheMeasuredOversamplingDelayToTheNearestSample)
{
    std::array<double, 2> withoutOversampling{};

    for (const int k : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE ("os index " + std::to_string (k));
        setParameter (*plugin, GetParam(), "os", (float) k);
        processSilentBlock (*plugin);
        ASSERT_TRUE (latencyBecomes (expectedLatency (k)));

        for (int i = 0; i < 4; ++i)
            processSilentBlock (*plugin);

        juce::AudioBuffer<float> impulse (2, 16 * blockSize);
        impulse.clear();
        impulse.setSample (0, 0, 0.01f);
        impulse.setSample (1, 0, 0.01f);
        const auto output = process (*plugin, impulse);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = output.getReadPointer (channel);
            const auto delay = measuredGroupDelay ({ samples, samples + output.getNumSamples() }, sampleRate);

            if (k == 0)
                withoutOversampling[(size_t) channel] = delay;
            else
                EXPECT_NEAR (delay - withoutOversampling[(size_t) channel], plugin->getLatencySamples(), 0.5)
                    << "channel " << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltBinaries, HostedLatency, everyBuiltBinary(), formatTestName);

} // namespace
} // namespace tessaryl::host
