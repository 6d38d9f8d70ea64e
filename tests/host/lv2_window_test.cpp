// The LV2 with its window open in JUCE's LV2 host (which, like Ardour and jalv, gives the window
// access to the plug-in instance): what the plug-in changes by itself reaches the host's control
// ports through the window, so that the host's own controls show it. Needs an X display.

#include "hosted_test.h"
#include "x_errors.h"

#include <cmath>

namespace tessaryl::host
{
namespace
{

/** JUCE's LV2 host keeps a state as the text of an LV2 preset: the value of every control port
    ("lv2:port [ ... ] , ... ;"), then the plug-in's own state ("state:state [ ... ]"). This removes
    the port values, as in a saved state that a host restores into the plug-in alone. */
juce::String withoutPortValues (const juce::String& state)
{
    return state.upToFirstOccurrenceOf ("lv2:port", false, false) + state.fromFirstOccurrenceOf ("state:state", true, false);
}

class Lv2Window : public testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = host.load (Format::lv2, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    static float hostValue (juce::AudioPluginInstance& plugin, const char* id)
    {
        const auto& row = rowFor (id);
        return row.start + findParameter (plugin, row.name)->getValue() * (row.end - row.start);
    }

    PluginHost host;
};

TEST_F (Lv2Window, TheHostsControlsFollowAStateThePluginRestoresWhileItsWindowIsOpen)
{
    reportXErrorsAndCarryOn();
    ASSERT_TRUE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr) << "no X display";

    juce::MemoryBlock saved;
    {
        auto original = load();
        ASSERT_NE (original, nullptr);
        original->prepareToPlay (sampleRate, blockSize);
        setParameter (*original, Format::lv2, "knob3", 20.0f);
        setParameter (*original, Format::lv2, "os", 2.0f);
        setParameter (*original, Format::lv2, "transX power", 1.0f);
        processSilentBlock (*original);
        pumpMessages (1000); // the plug-in's tree follows its parameters on a timer
        original->getStateInformation (saved);
        original->releaseResources();
    }

    const auto stateText = withoutPortValues (saved.toString());
    ASSERT_FALSE (stateText.contains ("lv2:port")) << stateText;

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("LV2", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    pumpMessages (200);

    plugin->setStateInformation (stateText.toRawUTF8(), (int) stateText.getNumBytesAsUTF8());

    // The restored state holds over the ports, which the host has left at their defaults: its
    // "4x" reaches the processor, whose latency follows.
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            processSilentBlock (*plugin);
            return plugin->getLatencySamples() == expectedLatency (2);
        },
        3000))
        << "latency " << plugin->getLatencySamples();

    // The window writes the restored values to the host's ports.
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            processSilentBlock (*plugin);
            const auto reads = [&] (const char* id, float value) { return std::abs (hostValue (*plugin, id) - value) < 1.0e-4f; };
            return reads ("knob3", 20.0f) && reads ("os", 2.0f) && reads ("transX power", 1.0f);
        },
        3000))
        << "the host's controls read knob3 " << hostValue (*plugin, "knob3") << ", os " << hostValue (*plugin, "os")
        << ", transX " << hostValue (*plugin, "transX power");

    window.clearContentComponent();
    editor = nullptr;
    plugin->releaseResources();
}

} // namespace
} // namespace tessaryl::host
