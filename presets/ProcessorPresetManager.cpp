#include "ProcessorPresetManager.h"

namespace
{
/** Writes the bytes to a hidden temporary file beside the target and moves it over the target
    only when every byte reached the disk, so an existing file is never lost or half-written. */
bool replaceFileContent(const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target.isDirectory())
        return false;

    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out(temporary.getFile(), 16384);

        if (!out.openedOk())
            return false;

        if (bytes.getSize() > 0 && !out.write(bytes.getData(), bytes.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // The stream's flush does not report a short write, so check what actually landed.
    if (temporary.getFile().getSize() != static_cast<juce::int64>(bytes.getSize()))
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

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
      presetDirectory(std::move(presetDirectoryToUse)),
      chooseSaveFile([this](const juce::File& proposedFile) { return showSaveDialog(proposedFile); })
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
        file = chooseSaveFile(presetDirectory.getNonexistentChildFile("New Preset", presetExtension, true));

        if (file == juce::File())
            return;
    }

    auto root = parameterTree.state;
    const SavedProperty previousName(root, currentPresetProperty);
    const SavedProperty previousModified(root, presetModifiedProperty);

    root.setPropertyExcludingListener(listenerToExclude, currentPresetProperty,
                                      file.getFileNameWithoutExtension(), nullptr);
    root.setPropertyExcludingListener(listenerToExclude, presetModifiedProperty, false, nullptr);

    juce::MemoryBlock state;
    processor.getStateInformation(state);

    if (!replaceFileContent(file, state))
    {
        previousName.restore(root, listenerToExclude);
        previousModified.restore(root, listenerToExclude);
    }
}

juce::File ProcessorPresetManager::showSaveDialog(const juce::File& proposedFile) const
{
    juce::FileChooser chooser("Choose output file location...", proposedFile, "*" + presetExtension, true,
                              false, nullptr);

    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                      juce::FileBrowserComponent::warnAboutOverwriting;

    if (chooser.showDialog(flags, nullptr))
        return chooser.getResult();

    return {};
}
