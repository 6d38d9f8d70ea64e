// What a DAW sees of the plug-in and its parameters when it loads the built binaries.

#include "hosted_test.h"

#include <algorithm>
#include <cmath>

namespace tessaryl::host
{
namespace
{

class HostedPlugin : public LoadedInstanceTest
{
};

TEST (HostNumbering, TableNumbersAreTheIdHashWithTheTopBitCleared)
{
    for (const auto& row : parameterTable)
        EXPECT_EQ ((std::uint32_t) juce::String (row.id).hashCode() & 0x7fffffffu, row.hostNumber) << row.id;
}

TEST_P (HostedPlugin, DescribesItselfAsAStereoEffectNamedTessaryl)
{
    EXPECT_EQ (plugin->getName(), "Tessaryl");
    EXPECT_EQ (plugin->getPluginDescription().manufacturerName, "Quorvane");
    EXPECT_FALSE (plugin->getPluginDescription().isInstrument);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());

    // One main bus each way, under the names a host shows in its routing.
    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");

    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_FALSE (plugin->supportsDoublePrecisionProcessing()) << "the host must send single-precision blocks";
}

// The channel layouts a host may propose. The VST3 hands them to the plug-in's own rule: mono or
// stereo, the same in and out. The LV2 declares stereo ports, so its host offers stereo only.
TEST_P (HostedPlugin, TakesTheSameMonoOrStereoLayoutInAndOut)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* what;
        Set in, out;
        bool vst3, lv2;
    };

    const Case cases[] = {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true, true },
        { "mono to mono", Set::mono(), Set::mono(), true, false },
        { "stereo to mono", Set::stereo(), Set::mono(), false, false },
        { "mono to stereo", Set::mono(), Set::stereo(), false, false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false, false },
        { "LCR to LCR", Set::createLCR(), Set::createLCR(), false, false },
        { "two discrete channels", Set::discreteChannels (2), Set::discreteChannels (2), false, false },
    };

    const auto layout = [] (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.outputBuses.add (out);
        return result;
    };

    for (const auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout (c.in, c.out)), GetParam() == Format::vst3 ? c.vst3 : c.lv2)
            << c.what;

    if (GetParam() == Format::vst3)
    {
        EXPECT_TRUE (plugin->setBusesLayout (layout (Set::mono(), Set::mono())));
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
    }
}

TEST_P (HostedPlugin, ListsTheThirteenParametersByNameWithTheirDefaults)
{
    ASSERT_EQ (plugin->getParameters().size(), 14) << "thirteen parameters and the host's bypass";

    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE (row.id);
        auto* parameter = findParameter (*plugin, row.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_NEAR (parameter->getValue(), hostNormalised (GetParam(), row, row.defaultValue), 1.0e-6f);
        EXPECT_NEAR (parameter->getDefaultValue(), hostNormalised (GetParam(), row, row.defaultValue), 1.0e-6f);
        EXPECT_TRUE (parameter->isAutomatable());
    }
}

TEST_P (HostedPlugin, AddsABypassOfItsOwnSinceThePluginHasNone)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_TRUE (plugin->getParameters().contains (bypass));
    EXPECT_EQ (bypass->getName (1024), "Bypass");
    EXPECT_EQ (bypass->getValue(), 0.0f) << "bypassed after loading";
}

INSTANTIATE_TEST_SUITE_P (BuiltBinaries, HostedPlugin, everyBuiltBinary(), formatTestName);

// The LV2 publishes the plug-in's one program, which has no name, as the preset "Untitled". A user
// who picks it in the host's preset menu keeps every setting.
TEST (Lv2Host, ListsOneUntitledProgramThatChangesNoSetting)
{
    PluginHost host;
    juce::String error;
    auto plugin = host.load (Format::lv2, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRate, blockSize);

    ASSERT_EQ (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getProgramName (0), juce::String ("Untitled"));

    setParameter (*plugin, Format::lv2, "knob3", 12.0f);
    setParameter (*plugin, Format::lv2, "os", 2.0f);
    processSilentBlock (*plugin);
    pumpMessages (1000); // the plug-in's own tree catches up with its parameters

    juce::MemoryBlock before;
    plugin->getStateInformation (before);

    plugin->setCurrentProgram (0);
    processSilentBlock (*plugin);
    pumpMessages (1000);

    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    EXPECT_TRUE (after == before) << "the plug-in's state changed";

    for (const auto& [id, value] : { std::pair{ "knob3", 12.0f }, std::pair{ "os", 2.0f } })
        EXPECT_NEAR (findParameter (*plugin, rowFor (id).name)->getValue(),
                     hostNormalised (Format::lv2, rowFor (id), value),
                     1.0e-5f)
            << id;

    plugin->releaseResources();
}

// JUCE's VST3 wrapper lists the parameters in processor order, numbered by the hash of their IDs
// (what hosts store automation and projects under), and appends a bypass of its own.
TEST (Vst3Host, ListsParametersInProcessorOrderNumberedByTheHashOfTheirIds)
{
    PluginHost host;
    juce::String error;
    auto plugin = host.load (Format::vst3, error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 14);

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[(int) i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (row.hostNumber));
        EXPECT_EQ (hosted->getName (1024), row.name);
        EXPECT_EQ (hosted->getLabel(), row.label);
    }

    // The wrapper's bypass has the fixed number 'byps'.
    auto* bypass = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters.getLast());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, plugin->getBypassParameter());
    EXPECT_EQ (bypass->getParameterID(), juce::String (0x62797073u));
}

TEST (Vst3Host, ShowsTheOversamplingChoicesAsText)
{
    PluginHost host;
    juce::String error;
    auto plugin = host.load (Format::vst3, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto* os = findParameter (*plugin, "OverSampling");
    ASSERT_NE (os, nullptr);
    EXPECT_EQ (os->getNumSteps(), 4);

    const char* choices[] = { "off", "2x", "4x", "8x" };

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (os->getText ((float) k / 3.0f, 1024), choices[k]) << k;
}

// The LV2 makes each parameter an input control port, after the wrapper's own ports in processor
// order, its symbol the ID with a blank written as "_". JUCE's LV2 host lists the "enabled" port
// as the bypass first, then the control ports in port order, each under "sym:" and its symbol.
TEST (Lv2Host, ListsTheBypassPortThenAControlPortPerParameterInProcessorOrder)
{
    PluginHost host;
    juce::String error;
    auto plugin = host.load (Format::lv2, error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 14);

    auto* bypass = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters.getFirst());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, plugin->getBypassParameter());
    EXPECT_EQ (bypass->getParameterID(), "sym:enabled");

    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[(int) i + 1]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), "sym:" + juce::String (row.id).replace (" ", "_"));
        EXPECT_EQ (hosted->getName (1024), juce::String (row.name));
        EXPECT_EQ (hosted->isBoolean(), juce::String (row.id).endsWith (" power"));
    }
}

// LV2 takes a toggled port's value above 0 as on; the framework's switch would take 0.3 as off.
TEST (Lv2Host, TakesAToggledPortAboveZeroAsOn)
{
    PluginHost host;
    juce::String error;
    auto plugin = host.load (Format::lv2, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRate, blockSize);

    // transX saturates the compressed signal: a loud sine comes out otherwise with it on.
    setParameter (*plugin, Format::lv2, "knob3", 24.0f);
    const auto input = stereoSine (1000.0, -1.0f, blockSize * 8);
    const auto outputWith = [&] (float transX)
    {
        findParameter (*plugin, rowFor ("transX power").name)->setValueNotifyingHost (transX);
        process (*plugin, input); // the saturation's switch takes a block or more to settle
        return process (*plugin, input);
    };

    const auto off = outputWith (0.0f);
    const auto on = outputWith (1.0f);
    const auto slightlyOn = outputWith (0.3f);
    plugin->releaseResources();

    const auto difference = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

        return largest;
    };

    ASSERT_GT (difference (on, off), 1.0e-3f) << "transX changes nothing here";
    EXPECT_LT (difference (slightlyOn, on), 1.0e-6f);
}

} // namespace
} // namespace tessaryl::host
