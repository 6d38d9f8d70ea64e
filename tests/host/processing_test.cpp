// Audio through the built binaries: compression above the threshold, none below it, and the
// host's bypass.

#include "hosted_test.h"

namespace tessaryl::host
{
namespace
{

class HostedProcessing : public PreparedInstanceTest
{
protected:
    /** Output minus input level in dB over the second half of one second of a 1 kHz sine,
        well past the fade-in after preparation. */
    double gainForSine (float peakDecibels)
    {
        const auto input = stereoSine (1000.0, peakDecibels, (int) sampleRate);
        const auto output = process (*plugin, input);
        const auto half = input.getNumSamples() / 2;
        return rmsDecibels (output, half, input.getNumSamples()) - rmsDecibels (input, half, input.getNumSamples());
    }
};

// The default threshold control -10 puts the engine's threshold at +10 dB: nothing is compressed
// and only the engine's fixed internal make-up of 1 dB is added.
TEST_P (HostedProcessing, PassesAQuietSineUncompressedAtTheDefaults)
{
    EXPECT_NEAR (gainForSine (-20.0f), 1.0, 0.05);
}

// Threshold control 24 puts the engine's threshold at -24 dB; a -6 dBFS sine (-9 dB RMS) lies
// 15 dB above it, so the default 2:1 ratio takes off about 7.5 dB before the 1 dB make-up.
TEST_P (HostedProcessing, CompressesALoudSineAboveTheThreshold)
{
    setParameter (*plugin, GetParam(), "knob3", 24.0f);
    const auto gain = gainForSine (-6.0f);
    EXPECT_LT (gain, -4.0) << "not compressed";
    EXPECT_GT (gain, -10.0) << "more than the ratio allows";
}

TEST_P (HostedProcessing, CompressesAlikeAtEveryOversamplingFactor)
{
    setParameter (*plugin, GetParam(), "knob3", 24.0f);
    const auto reference = gainForSine (-6.0f);

    for (const int k : { 1, 2, 3 })
    {
        setParameter (*plugin, GetParam(), "os", (float) k);
        EXPECT_NEAR (gainForSine (-6.0f), reference, 0.25) << "os index " << k;
    }
}

TEST_P (HostedProcessing, CompressesHarderWithAHigherRatio)
{
    setParameter (*plugin, GetParam(), "knob3", 24.0f);
    setParameter (*plugin, GetParam(), "knob4", 4.0f); // 20:1
    EXPECT_LT (gainForSine (-6.0f), -10.0);
}

TEST_P (HostedProcessing, HostBypassPassesTheInputUnchanged)
{
    setParameter (*plugin, GetParam(), "knob3", 24.0f);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    const auto input = stereoSine (1000.0, -6.0f, blockSize * 8);
    const auto output = process (*plugin, input);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i)) << "channel " << channel << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (BuiltBinaries, HostedProcessing, everyBuiltBinary(), formatTestName);

} // namespace
} // namespace tessaryl::host
