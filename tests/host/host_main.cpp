// Runs the host tests with HOME pointed at a fresh temporary folder, set before JUCE or the
// plug-in looks up any user folder: the plug-in writes its preset folder under ~/Documents.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main (int argc, char** argv)
{
    auto pattern = (std::filesystem::temp_directory_path() / "tessaryl-host-XXXXXX").string();

    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("host_tests: cannot create a temporary HOME");
        return 1;
    }

    setenv ("HOME", pattern.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("LV2_PATH");

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (pattern, ignored);
    return result;
}
