// The latency a host reads for each oversampling choice, and when it sees a change.

#include "plugin_host.h"

#include <gtest/gtest.h>

namespace tessaryl::host
{
namespace
{

class HostedLatency : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = host.load (GetParam(), error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    void processOneBlock()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (block, midi);
    }

    bool latencyBecomes (int expected)
    {
        return pumpUntil ([&] { return plugin->getLatencySamples() == expected; }, 3000);
    }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (HostedLatency, IsZeroWithOversamplingOff)
{
    processOneBlock();
    pumpMessages (50);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

TEST_P (HostedLatency, FollowsTheOversamplingChoiceFromTheNextBlockOn)
{
    // Every factor and back to off. 4x and 8x have the same whole latency, so they are never
    // neighbours here: each step must change what the host reads.
    for (const int k : { 1, 3, 0, 2, 1 })
    {
        SCOPED_TRACE ("os index " + std::to_string (k));
        const auto before = plugin->getLatencySamples();
        const auto expected = expectedLatency (k);
        ASSERT_NE (before, expected);

        setParameter (*plugin, GetParam(), "os", (float) k);
        pumpMessages (50);
        EXPECT_EQ (plugin->getLatencySamples(), before) << "changed before any block ran";

        processOneBlock();
        EXPECT_TRUE (latencyBecomes (expected)) << "latency " << plugin->getLatencySamples() << ", expected " << expected;
    }

}

INSTANTIATE_TEST_SUITE_P (BuiltBinaries,
                          HostedLatency,
                          testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return formatName (info.param); });

} // namespace
} // namespace tessaryl::host
