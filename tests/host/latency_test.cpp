// The latency a host reads for each oversampling choice, and when it sees a change.

#include "hosted_test.h"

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

        processSilentBlock (*plugin);
        EXPECT_TRUE (latencyBecomes (expected)) << "latency " << plugin->getLatencySamples() << ", expected " << expected;
    }

}

INSTANTIATE_TEST_SUITE_P (BuiltBinaries, HostedLatency, everyBuiltBinary(), formatTestName);

} // namespace
} // namespace tessaryl::host
