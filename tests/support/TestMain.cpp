// Runs a test program's tests with HOME pointed at a fresh temporary folder, named after the
// program, so that the preset folder, the "Default" preset and anything else the plug-in writes
// never touch the real user's files. A program that needs more set-up adds a
// testing::Environment of its own.

#include "TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <filesystem>

int main(int argc, char** argv)
{
    const TemporaryHome home(argc > 0 ? std::filesystem::path(argv[0]).filename().string()
                                      : "tessaryl-tests");

    if (!home.isReady())
        return 2;

    testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
