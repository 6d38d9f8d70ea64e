// A VST3 host may set a switch to any normalised value; the plug-in reports it back as exactly off
// (0) or on (1). Right after setting it, the host reads its own copy of what it set; the plug-in's
// report reaches it when a state is restored. An LV2 switch is a toggled control port whose value
// the host owns (what it sets is what it reads), and which the plug-in takes as on above 0: the
// parameter list test holds that.

#include "hosted_test.h"

namespace tessaryl::host
{
namespace
{

constexpr const char* switchIds[] = { "AutoGain power", "sideChain power", "transX power" };

struct SwitchCase
{
    float set, reported;
};

constexpr SwitchCase switchCases[] = { { 0.3f, 0.0f }, { 0.5f, 1.0f }, { 0.7f, 1.0f } };

class HostedSwitches : public PreparedInstanceTest
{
protected:
    static bool everySwitchReads (juce::AudioPluginInstance& instance, float value)
    {
        for (const auto* id : switchIds)
        {
            auto* parameter = findParameter (instance, rowFor (id).name);

            if (parameter == nullptr || parameter->getValue() != value)
                return false;
        }

        return true;
    }

    static void expectEverySwitchReads (juce::AudioPluginInstance& instance, float value)
    {
        pumpUntil ([&] { return everySwitchReads (instance, value); }, 2000);

        for (const auto* id : switchIds)
            EXPECT_EQ (findParameter (instance, rowFor (id).name)->getValue(), value) << id;
    }
};

TEST_P (HostedSwitches, AStateRoundTripReportsEachSwitchAsExactlyOffOrOn)
{
    for (const auto& c : switchCases)
    {
        SCOPED_TRACE (testing::Message() << "host sets " << c.set);

        for (const auto* id : switchIds)
            findParameter (*plugin, rowFor (id).name)->setValueNotifyingHost (c.set);

        processSilentBlock (*plugin);
        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);

        {
            SCOPED_TRACE ("restored into the same instance, where no switch changes");
            plugin->setStateInformation (saved.getData(), (int) saved.getSize());
            processSilentBlock (*plugin);
            expectEverySwitchReads (*plugin, c.reported);
        }

        {
            SCOPED_TRACE ("restored into a fresh instance");
            auto fresh = load();
            ASSERT_NE (fresh, nullptr);
            fresh->prepareToPlay (sampleRate, blockSize);
            fresh->setStateInformation (saved.getData(), (int) saved.getSize());
            processSilentBlock (*fresh);
            expectEverySwitchReads (*fresh, c.reported);
            fresh->releaseResources();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltBinaries, HostedSwitches, testing::Values (Format::vst3), formatTestName);

} // namespace
} // namespace tessaryl::host
