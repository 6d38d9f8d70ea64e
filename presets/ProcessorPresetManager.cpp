#include "ProcessorPresetManager.h"

#include "PresetFileAccess.h"

namespace
{
/** A root property's value, remembered so that it can be put back exactly, absence included. */
struct SavedProperty
{
    SavedProperty(const juce::ValueTree& tree, const juce::Identifier& propertyName)
        : name(propertyName), existed(tree.hasProperty(propertyName)), value(tree.getProperty(propertyName))
    {
    }

    void restore(juce::ValueTree& tree, juce::ValueTree::Listener* listenerToExclude) const
    {
        if (existed)
            tree.setPropertyExcludingListener(listenerToExclude, name, value, nullptr);
        else
            tree.removeProperty(name, nullptr);
    }

    juce::Identifier name;
    bool existed;
    juce::var value;
};
} // namespace

ProcessorPresetManager::ProcessorPresetManager(juce::AudioProcessor& processorToUse,
                                               juce::AudioProcessorValueTreeState& parameterTreeToUse,
                                               juce::File presetDirectoryToUse)
    : processor(processorToUse), parameterTree(parameterTreeToUse),
      presetDirectory(std::move(presetDirectoryToUse))
{
    if (!presetDirectory.exists())
        presetDirectory.createDirectory();

    parameterTree.state.setProperty(currentPresetProperty, "Default", nullptr);
    parameterTree.state.setProperty(presetModifiedProperty, false, nullptr);

    const auto defaultFile = presetDirectory.getChildFile("Default" + presetExtension);

    if (!defaultFile.existsAsFile())
        savePresetInternal(nullptr, defaultFile);
}

ProcessorPresetManager::~ProcessorPresetManager() = default;

void ProcessorPresetManager::savePresetInternal(juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    if (file == juce::File())
    {
        file = askForPresetFile();

        if (file == juce::File())
            return;
    }

    // The tree takes in parameter changes from a timer. A change still on its way would reach it
    // after the save and mark the preset just saved as modified: it is taken in first.
    parameterTree.copyState();

    auto root = parameterTree.state;
    const SavedProperty previousName(root, currentPresetProperty);
    const SavedProperty previousModified(root, presetModifiedProperty);

    root.setPropertyExcludingListener(listenerToExclude, currentPresetProperty,
                                      file.getFileNameWithoutExtension(), nullptr);
    root.setPropertyExcludingListener(listenerToExclude, presetModifiedProperty, false, nullptr);

    juce::MemoryBlock state;
    processor.getStateInformation(state);

    if (!PresetFileAccess::replaceFileContent(file, state))
    {
        previousName.restore(root, listenerToExclude);
        previousModified.restore(root, listenerToExclude);
    }
}

juce::File ProcessorPresetManager::askForPresetFile()
{
    const auto proposed = presetDirectory.getNonexistentChildFile("New Preset", presetExtension, true);
    const auto chosen = chooseSaveFile(PresetDialogs::saveDialog(proposed, presetExtension));

    if (chosen == juce::File() || chosen.hasFileExtension(presetExtension))
        return chosen;

    // A name typed without the extension would be saved where the menu never looks. The dialog
    // asked about the name as typed, so a file of the completed name needs its own question.
    const auto completed = chosen.getSiblingFile(chosen.getFileName() + presetExtension);

    if (completed.exists() && !confirmOverwrite(PresetDialogs::overwriteQuestion(completed)))
        return {};

    return completed;
}
