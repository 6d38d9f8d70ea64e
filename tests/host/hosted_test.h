#pragma once

#include "plugin_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tessaryl::host
{

/** The formats of the built binaries, each test of a hosted fixture running once per format. */
inline auto everyBuiltBinary()
{
    return testing::Values (Format::vst3, Format::lv2);
}

/** Names each run of a hosted test after its format. */
inline std::string formatTestName (const testing::TestParamInfo<Format>& info)
{
    return formatName (info.param);
}

/** Tests of the binary of one format, loaded through a host of their own. */
class HostedTest : public testing::TestWithParam<Format>
{
protected:
    /** A new instance of the binary under test; null, with the reason as a failure, when none loads. */
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = host.load (GetParam(), error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    PluginHost host;
};

/** Tests of one instance, loaded before each test. */
class LoadedInstanceTest : public HostedTest
{
protected:
    void SetUp() override
    {
        plugin = load();
        ASSERT_NE (plugin, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

/** Tests of one instance, loaded and prepared to play before each test and released after it.
    Parameters are set after preparation: JUCE's LV2 host starts a new plug-in instance there,
    with its ports at their defaults. */
class PreparedInstanceTest : public LoadedInstanceTest
{
protected:
    void SetUp() override
    {
        LoadedInstanceTest::SetUp();

        if (plugin != nullptr)
            plugin->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }
};

} // namespace tessaryl::host
