// States crafted by a hostile host or found in a damaged project, restored into the built VST3
// through JUCE's hosting. JUCE's VST3 wrapper appends a trailer to the plug-in's state (a zero
// int64, its private tree, the tree's size as an int64 and "JUCEPrivateData") and reads it back
// on restore: the trailer must be bounded by the bytes present before anything is read.

#include "hosted_test.h"

#include <chrono>
#include <cstdint>
#include <iostream>
#include <limits>

namespace tessaryl::host
{
namespace
{

constexpr char trailerMagic[] = "JUCEPrivateData";

/** Our own state: a "Tessaryl" tree that sets only the threshold. */
juce::MemoryBlock pluginStateWithThreshold (double threshold)
{
    juce::ValueTree tree ("Tessaryl");
    juce::ValueTree parameter ("PARAM");
    parameter.setProperty ("id", "knob3", nullptr);
    parameter.setProperty ("value", threshold, nullptr);
    tree.appendChild (parameter, nullptr);

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

/** The wrapper's private tree as the wrapper writes it. */
juce::MemoryBlock bypassTree()
{
    juce::ValueTree tree (trailerMagic);
    tree.setProperty ("Bypass", false, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

/** The component state: our state, then the trailer with the given private tree and size field. */
juce::MemoryBlock withTrailer (const juce::MemoryBlock& pluginState,
                               const juce::MemoryBlock& privateTree,
                               std::uint64_t sizeField)
{
    juce::MemoryOutputStream out;
    out.write (pluginState.getData(), pluginState.getSize());
    out.writeInt64 (0);
    out.write (privateTree.getData(), privateTree.getSize());
    out.writeInt64 ((juce::int64) sizeField);
    out.write (trailerMagic, sizeof (trailerMagic) - 1);
    return out.getMemoryBlock();
}

/** What JUCE's VST3 host hands to its setStateInformation: the component state in XML, as base64. */
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (state, bytes);
    return bytes;
}

struct CraftedState
{
    const char* name;
    juce::MemoryBlock componentState;
    bool accepted;
};

std::vector<CraftedState> craftedStates()
{
    const auto ours = pluginStateWithThreshold (5.0);
    const auto tree = bypassTree();

    // A consistent 21-byte private tree: its type, then a property count of 2^31 - 1 and nothing
    // more. The framework's reader would read that many (empty) properties.
    juce::MemoryOutputStream manyProperties;
    manyProperties.write (trailerMagic, sizeof (trailerMagic));
    manyProperties.writeCompressedInt (std::numeric_limits<int>::max());
    const auto countOnly = manyProperties.getMemoryBlock();

    return {
        { "valid trailer", withTrailer (ours, tree, tree.getSize()), true },
        { "no trailer", ours, true },
        { "size INT64_MAX", withTrailer (ours, {}, (std::uint64_t) std::numeric_limits<juce::int64>::max()), false },
        { "size 65536", withTrailer (ours, tree, 65536), false },
        { "size one beyond the bytes", withTrailer (ours, tree, ours.getSize() + tree.getSize() + 1), false },
        { "2^31-1 properties", withTrailer (ours, countOnly, countOnly.getSize()), false },
    };
}

/** One crafted state per test, so that a crash or a hang shows as that case's failure. */
class CraftedVst3State : public testing::TestWithParam<size_t>
{
protected:
    PluginHost host;
};

TEST_P (CraftedVst3State, IsRefusedQuicklyUnlessItsTrailerFits)
{
    const auto crafted = craftedStates()[GetParam()];
    const auto& row = rowFor ("knob3");
    const float before = hostNormalised (Format::vst3, row, row.defaultValue);
    const float after = hostNormalised (Format::vst3, row, 5.0f);

    juce::String error;
    auto plugin = host.load (Format::vst3, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto* threshold = findParameter (*plugin, row.name);
    ASSERT_NE (threshold, nullptr);
    ASSERT_NEAR (before, threshold->getValue(), 1.0e-5f);

    const auto hostState = hostStateFor (crafted.componentState);
    const auto start = std::chrono::steady_clock::now();
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;

    std::cout << crafted.name << ": the restore took " << elapsed.count() << " ms\n";

    // A few milliseconds either way; the framework's reader needed about 70 s for the 2^31-1
    // properties.
    EXPECT_LT (elapsed.count(), 1000.0);

    if (crafted.accepted)
    {
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (threshold->getValue() - after) < 1.0e-5f; }, 3000));
    }
    else
    {
        pumpMessages (100);
        EXPECT_NEAR (before, threshold->getValue(), 1.0e-5f) << "a refused state changes nothing";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          CraftedVst3State,
                          testing::Range ((size_t) 0, craftedStates().size()),
                          [] (const testing::TestParamInfo<size_t>& info)
                          {
                              auto name =
                                  juce::String (craftedStates()[info.param].name)
                                      .replaceCharacters (" ^-", "___")
                                      .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
                              return name.toStdString();
                          });

} // namespace
} // namespace tessaryl::host
