#pragma once

#include "PresetDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Presets as files: the preset folder, the "Default" preset, the current preset's name and
    modified mark in the parameter tree, and the writing of a preset file. A preset file holds
    exactly the processor's state bytes. */
class ProcessorPresetManager
{
public:
    ProcessorPresetManager(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterTree,
                           juce::File presetDirectory);
    ~ProcessorPresetManager();

    /** Records the file's base name as the current preset with a cleared modified mark (without
        notifying listenerToExclude), then writes the processor's state to the file. An empty file
        asks the user for one first; cancelling changes nothing. A chosen name without the preset
        extension gets it, after asking whether to replace a file of the completed name. The write
        goes to a temporary file beside the target, which replaces the target only once it is
        complete and on the disk: a failed save leaves any existing file and both preset
        properties as they were. */
    void savePresetInternal(juce::ValueTree::Listener* listenerToExclude, juce::File file);

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterTree;
    juce::Identifier presetModifiedProperty{"Preset_Has_Been_Modified"};
    juce::Identifier currentPresetProperty{"Current_Selected_Preset"};
    juce::Array<juce::File> presetFiles;
    juce::File presetDirectory;
    juce::String presetExtension{".rcp"};

    /** Asks where to save; returns the chosen file, or an empty File when the user cancels.
        Shows the platform's modal dialog unless replaced (tests do). */
    std::function<juce::File(const PresetDialogs::FileDialog&)> chooseSaveFile{PresetDialogs::show};

    /** Asks whether to replace an existing file; true when the user confirms. Shows a modal
        question unless replaced (tests do). */
    std::function<bool(const PresetDialogs::Question&)> confirmOverwrite{PresetDialogs::ask};

private:
    /** The file the user chooses for a new preset, with the extension; empty when cancelled. */
    juce::File askForPresetFile();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProcessorPresetManager)
};
