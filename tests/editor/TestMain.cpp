// Runs the editor tests with HOME pointed at a fresh temporary folder and the window-scale
// settings files moved into it, so that neither the preset folder nor any settings file of the
// real user or of the system is touched. The folder is removed when the tests end.

#include "WindowScaleSettings.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    char folderTemplate[] = "/tmp/tessaryl-editor-tests-XXXXXX";
    const char* const folder = mkdtemp(folderTemplate);

    if (folder == nullptr || setenv("HOME", folder, 1) != 0)
        return 2;

    // The documents folder is found through the XDG settings under HOME only when these
    // variables do not point elsewhere.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");

    // The all-users settings file would otherwise go to a fixed system folder.
    WindowScaleSettings::setFolderOverride(juce::File(folder).getChildFile("settings"));

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }

    juce::File(folder).deleteRecursively();
    return result;
}
