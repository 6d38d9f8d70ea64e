#include "PresetBox.h"

#include <algorithm>
#include <limits>
#include <vector>

#if !JUCE_WINDOWS
#include <cstdlib>
#endif

namespace
{
/** The folder's path with every symbolic link resolved, so that two ways to one folder give one
    text. Falls back to the path as given when it cannot be resolved. */
juce::String realPathOf(const juce::File& folder)
{
#if JUCE_WINDOWS
    return folder.getLinkedTarget().getFullPathName();
#else
    if (char* resolved = ::realpath(folder.getFullPathName().toRawUTF8(), nullptr))
    {
        const juce::String path{juce::CharPointer_UTF8(resolved)};
        std::free(resolved);
        return path;
    }

    return folder.getFullPathName();
#endif
}
} // namespace

PresetBox::PresetBox(ProcessorPresetManager& presetManagerToUse)
    : juce::ComboBox(juce::String()), presetManager(presetManagerToUse),
      presetDirectory(presetManagerToUse.presetDirectory),
      presetExtension(presetManagerToUse.presetExtension),
      choosePresetFile([this] { return showOpenDialog(); })
{
    setTextWhenNothingSelected("No Preset Selected");
    setTextWhenNoChoicesAvailable("No Presets In Directory");

    onChange = [this] { loadSelectedPreset(); };

    updateValueRefs();
    presetManager.parameterTree.state.addListener(this);
    refreshMenu();
}

PresetBox::~PresetBox()
{
    presetManager.parameterTree.state.removeListener(this);
}

void PresetBox::updateValueRefs()
{
    auto& state = presetManager.parameterTree.state;
    currentPresetValue.referTo(state.getPropertyAsValue(presetManager.currentPresetProperty, nullptr, true));
    presetModifiedValue.referTo(
        state.getPropertyAsValue(presetManager.presetModifiedProperty, nullptr, true));
}

void PresetBox::valueTreeRedirected(juce::ValueTree&)
{
    // The Values still refer to the replaced root. A restore on another thread is picked up on
    // the message thread, at the latest before the box next reads them (refreshMenu).
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        rebinder.cancelPendingUpdate();
        updateValueRefs();
    }
    else
    {
        rebinder.triggerAsyncUpdate();
    }
}

void PresetBox::refreshMenu()
{
    rebinder.handleUpdateNowIfNeeded();

    presetManager.presetFiles.clear();
    clear(juce::sendNotificationAsync);

    populateMenu(*getRootMenu(), presetDirectory);
    nextItemId = 1;

    setText(currentPresetValue.toString(), juce::dontSendNotification);

    if (static_cast<bool>(presetModifiedValue.getValue()))
        setText(getItemText(getSelectedItemIndex()) + "*", juce::dontSendNotification);
}

void PresetBox::populateMenu(juce::PopupMenu& menu, const juce::File& folder)
{
    std::set<juce::String> foldersBeingFilled;
    populateMenu(menu, folder, foldersBeingFilled);
}

void PresetBox::populateMenu(juce::PopupMenu& menu, const juce::File& folder,
                             std::set<juce::String>& foldersBeingFilled)
{
    const auto folderPath = realPathOf(folder);

    if (!foldersBeingFilled.insert(folderPath).second)
        return;

    std::vector<juce::File> presets;

    for (const auto& entry : juce::RangedDirectoryIterator(
             folder, false, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::yes))
    {
        const auto file = entry.getFile();

        // A link whose target is gone (or that points at itself) is neither a preset nor a folder.
        if (!file.exists())
            continue;

        if (file.hasFileExtension(presetExtension))
        {
            presets.push_back(file);
        }
        else if (file.isDirectory())
        {
            if (foldersBeingFilled.count(realPathOf(file)) != 0)
                continue;

            juce::PopupMenu subMenu;
            populateMenu(subMenu, file, foldersBeingFilled);
            menu.addSubMenu(file.getFileNameWithoutExtension(), subMenu);
        }
    }

    // Stable, so presets whose paths compare equal keep the order in which they were met.
    std::stable_sort(presets.begin(), presets.end(),
                     [](const juce::File& a, const juce::File& b)
                     { return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0; });

    for (const auto& file : presets)
    {
        const int id = nextItemId++;
        menu.addItem(id, file.getFileNameWithoutExtension(), true, false);
        presetManager.presetFiles.add(file);
    }

    foldersBeingFilled.erase(folderPath);
}

void PresetBox::loadSelectedPreset()
{
    const juce::ScopedValueSetter<bool> updating(isUpdating, true);

    const int index = getSelectedItemIndex();

    if (index < 0)
        return;

    auto file = presetManager.presetFiles[index];

    if (!file.exists())
    {
        const auto chosen = choosePresetFile();

        if (chosen != juce::File())
            file = chosen;
    }

    juce::FileInputStream stream(file);

    if (!stream.openedOk())
        return;

    // A preset is a few kilobytes; anything beyond what a state size can express is not one.
    if (stream.getTotalLength() > std::numeric_limits<int>::max())
        return;

    juce::MemoryBlock bytes;

    while (!stream.isExhausted())
        if (stream.readIntoMemoryBlock(bytes) == 0)
            break;

    presetManager.processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));

    updateValueRefs();
}

void PresetBox::valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& property)
{
    // A host may restore its state on another thread; the box, a component, is only touched on
    // the message thread, and a restore is no edit by the user.
    if (isUpdating || !juce::MessageManager::existsAndIsLockedByCurrentThread())
        return;

    auto state = presetManager.parameterTree.state;
    auto currentPreset = state.getPropertyAsValue(presetManager.currentPresetProperty, nullptr, true);
    auto presetModified = state.getPropertyAsValue(presetManager.presetModifiedProperty, nullptr, true);

    if (property == presetManager.presetModifiedProperty)
    {
        if (static_cast<bool>(presetModified.getValue()))
            setText(getItemText(getSelectedItemIndex()) + "*", juce::dontSendNotification);
        else
            setText(currentPreset.toString(), juce::sendNotificationAsync);
    }
    else if (property == presetManager.currentPresetProperty)
    {
        presetModified = false;
        refreshMenu();
    }
    else if (!static_cast<bool>(presetModified.getValue()))
    {
        // Re-enters this function for the flag, which puts the mark on the shown name.
        presetModified = true;
    }
}

juce::File PresetBox::showOpenDialog() const
{
    juce::FileChooser chooser("Choose preset...", presetManager.presetDirectory,
                              "*" + presetManager.presetExtension, true, false, nullptr);

    const int dialogFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    if (chooser.showDialog(dialogFlags, nullptr))
        return chooser.getResult();

    return {};
}
