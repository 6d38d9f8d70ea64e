// Moves the window-scale settings files into the test program's temporary HOME before the first
// editor test: the all-users file would otherwise go to a fixed system folder.

#include "WindowScaleSettings.h"

#include <gtest/gtest.h>

namespace
{
class SettingsFolderInHome : public testing::Environment
{
public:
    void SetUp() override
    {
        const juce::File home(juce::SystemStats::getEnvironmentVariable("HOME", {}));
        WindowScaleSettings::setFolderOverride(home.getChildFile("settings"));
    }
};

[[maybe_unused]] testing::Environment* const settingsFolderInHome =
    testing::AddGlobalTestEnvironment(new SettingsFolderInHome());
} // namespace
