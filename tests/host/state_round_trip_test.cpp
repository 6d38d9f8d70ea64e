// A host saves an instance's state and restores it into a fresh instance, as when a project is
// saved and reopened.

#include "hosted_test.h"

#include <cmath>
#include <limits>

namespace tessaryl::host
{
namespace
{

struct Setting
{
    const char* id;
    float value;
};

// Every parameter away from its default.
constexpr Setting nonDefaults[] = {
    { "knob1", 37.5f },          { "knob2", -6.0f },       { "knob3", 12.0f }, { "knob4", 3.0f }, { "knob5", 4.0f },
    { "knob6", 6.0f },           { "knob7", 3.5f },        { "knob8", 2.0f },  { "knob9", 1.5f }, { "AutoGain power", 1.0f },
    { "sideChain power", 1.0f }, { "transX power", 1.0f }, { "os", 2.0f },
};

class HostedState : public HostedTest
{
protected:
    static bool holdsNonDefaults (juce::AudioPluginInstance& plugin, Format format)
    {
        for (const auto& setting : nonDefaults)
        {
            auto* parameter = findParameter (plugin, rowFor (setting.id).name);

            if (parameter == nullptr
                || std::abs (parameter->getValue() - hostNormalised (format, rowFor (setting.id), setting.value)) > 1.0e-5f)
                return false;
        }

        return true;
    }

    /** The state of an instance whose parameters were all set away from their defaults and that
        ran one block, saved at once or after the plug-in's tree has had time to take them in. */
    juce::MemoryBlock stateWithNonDefaults (bool waitBeforeSaving)
    {
        juce::MemoryBlock saved;
        auto original = load();

        if (original == nullptr)
            return saved;

        original->prepareToPlay (sampleRate, blockSize);

        for (const auto& setting : nonDefaults)
            setParameter (*original, GetParam(), setting.id, setting.value);

        processSilentBlock (*original);
        EXPECT_TRUE (holdsNonDefaults (*original, GetParam()));

        if (waitBeforeSaving)
            pumpMessages (1000);

        original->getStateInformation (saved);
        original->releaseResources();
        return saved;
    }

    /** A fresh instance with the state restored, prepared and run for one block. */
    std::unique_ptr<juce::AudioPluginInstance> restoredFrom (const juce::MemoryBlock& saved)
    {
        auto restored = load();

        if (restored != nullptr)
        {
            restored->setStateInformation (saved.getData(), (int) saved.getSize());
            restored->prepareToPlay (sampleRate, blockSize);
            processSilentBlock (*restored);
        }

        return restored;
    }

    void expectNonDefaults (juce::AudioPluginInstance& restored)
    {
        EXPECT_TRUE (pumpUntil ([&] { return holdsNonDefaults (restored, GetParam()); }, 3000));

        for (const auto& setting : nonDefaults)
        {
            auto* parameter = findParameter (restored, rowFor (setting.id).name);
            ASSERT_NE (parameter, nullptr);
            EXPECT_NEAR (parameter->getValue(), hostNormalised (GetParam(), rowFor (setting.id), setting.value), 1.0e-5f)
                << setting.id;
        }
    }
};

TEST_P (HostedState, RestoresEveryParameterIntoAFreshInstance)
{
    const auto saved = stateWithNonDefaults (true);
    ASSERT_GT (saved.getSize(), 0u);

    auto restored = restoredFrom (saved);
    ASSERT_NE (restored, nullptr);
    expectNonDefaults (*restored);

    // The restored choice reached the processor itself, not only the host's view: "4x" latency.
    EXPECT_TRUE (pumpUntil ([&] { return restored->getLatencySamples() == expectedLatency (2); }, 3000))
        << "latency " << restored->getLatencySamples();
    restored->releaseResources();
}

// A host saves right after parameters change: when it saves a project, takes an undo snapshot
// or duplicates a track. The plug-in's tree takes in parameter changes only from a timer of the
// framework's, up to half a second later; the saved state must not wait for it. (JUCE's LV2
// host hands parameter changes to the plug-in with the next block, so one block runs first.)
TEST_P (HostedState, AStateSavedAtOnceAfterChangesHoldsThemAll)
{
    const auto saved = stateWithNonDefaults (false);
    ASSERT_GT (saved.getSize(), 0u);

    auto restored = restoredFrom (saved);
    ASSERT_NE (restored, nullptr);
    expectNonDefaults (*restored);
    restored->releaseResources();
}

// A host that sets a parameter to NaN must not cost the project its other settings.
TEST_P (HostedState, AStateSavedAfterAHostSetANaNRestoresEveryOtherParameter)
{
    juce::MemoryBlock saved;
    {
        auto original = load();
        ASSERT_NE (original, nullptr);
        original->prepareToPlay (sampleRate, blockSize);
        setParameter (*original, GetParam(), "knob3", 18.0f);
        setParameter (*original, GetParam(), "knob6", 4.0f);
        findParameter (*original, rowFor ("knob9").name)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        processSilentBlock (*original);
        pumpMessages (1000);
        original->getStateInformation (saved);
        original->releaseResources();
    }

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    restored->prepareToPlay (sampleRate, blockSize);
    processSilentBlock (*restored);

    const auto holds = [&] (const char* id, float value)
    {
        auto* parameter = findParameter (*restored, rowFor (id).name);
        return parameter != nullptr
               && std::abs (parameter->getValue() - hostNormalised (GetParam(), rowFor (id), value)) <= 1.0e-5f;
    };
    EXPECT_TRUE (pumpUntil ([&] { return holds ("knob3", 18.0f) && holds ("knob6", 4.0f); }, 3000));
    EXPECT_FALSE (std::isnan (findParameter (*restored, rowFor ("knob9").name)->getValue()));
    restored->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BuiltBinaries, HostedState, everyBuiltBinary(), formatTestName);

} // namespace
} // namespace tessaryl::host
