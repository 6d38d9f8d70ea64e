#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** Points HOME at a fresh folder of its own for one test, so that every processor starts as on a
    machine that has never run the plug-in, also when all tests share one process. The folder is
    made inside the current HOME; HOME is put back and the folder removed at the end. */
class FreshHome
{
public:
    FreshHome()
        : previous(juce::SystemStats::getEnvironmentVariable("HOME", {})),
          folder(juce::File(previous).getNonexistentChildFile("home", {}, false))
    {
        folder.createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~FreshHome()
    {
        setenv("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

    /** Where the plug-in keeps its presets under this HOME. */
    juce::File presetFolder() const { return folder.getChildFile("Documents/Quorvane/Presets/Tessaryl"); }

    const juce::String previous;
    const juce::File folder;
};
