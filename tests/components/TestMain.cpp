// Runs the component tests with HOME pointed at a fresh temporary folder, so that the preset
// folder and everything a processor writes stay away from the real user's files. The folder is
// removed when the tests end.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    char folderTemplate[] = "/tmp/tessaryl-component-tests-XXXXXX";
    const char* const folder = mkdtemp(folderTemplate);

    if (folder == nullptr || setenv("HOME", folder, 1) != 0)
        return 2;

    // The documents folder is found through the XDG settings under HOME only when these
    // variables do not point elsewhere.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }

    juce::File(folder).deleteRecursively();
    return result;
}
