#include "PresetBox.h"

#include "PresetFileAccess.h"

#include <algorithm>
#include <vector>

PresetBox::PresetBox(ProcessorPresetManager& presetManagerToUse)
    : juce::ComboBox(juce::String()), presetManager(presetManagerToUse),
      presetDirectory(presetManagerToUse.presetDirectory), presetExtension(presetManagerToUse.presetExtension)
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
    modifiedMarker.cancelPendingUpdate();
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

bool PresetBox::MenuBuild::isOver() const
{
    return entriesLeft <= 0 || juce::Time::getMillisecondCounterHiRes() >= deadline;
}

void PresetBox::populateMenu(juce::PopupMenu& menu, const juce::File& folder)
{
    MenuBuild build;
    build.deadline = juce::Time::getMillisecondCounterHiRes() + maxMenuBuildMilliseconds;
    build.listedFolders.insert(PresetFileAccess::realPathOf(folder));
    populateMenu(menu, folder, build);
}

void PresetBox::populateMenu(juce::PopupMenu& menu, const juce::File& folder, MenuBuild& build)
{
    using PresetFileAccess::Kind;

    // The folder is listed whole before any sub-folder is walked, and its presets are counted at
    // once, so that a sub-folder that exhausts the bound (a link to "/") cannot push them out.
    std::vector<juce::File> subFolders, presets;

    for (const auto& entry : juce::RangedDirectoryIterator(
             folder, false, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::yes))
    {
        if (build.isOver())
            break;

        const auto file = entry.getFile();
        const auto kind = PresetFileAccess::kindOf(file);

        // A folder stays a folder whatever its name; a FIFO or a device is never a preset.
        if (kind == Kind::folder)
        {
            // Listed once: a second way into a folder (a link to it, or back up to an ancestor)
            // adds nothing, so links can neither loop nor multiply the menu.
            if (build.listedFolders.insert(PresetFileAccess::realPathOf(file)).second)
                subFolders.push_back(file);
        }
        else if (kind == Kind::regularFile && file.hasFileExtension(presetExtension))
        {
            presets.push_back(file);
            --build.entriesLeft;
        }
    }

    for (const auto& subFolder : subFolders)
    {
        if (build.isOver())
            break;

        --build.entriesLeft;
        juce::PopupMenu subMenu;
        populateMenu(subMenu, subFolder, build);
        menu.addSubMenu(subFolder.getFileNameWithoutExtension(), subMenu);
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
        const auto chosen = choosePresetFile(
            PresetDialogs::openDialog(presetManager.presetDirectory, presetManager.presetExtension));

        if (chosen != juce::File())
            file = chosen;
    }

    juce::MemoryBlock bytes;

    if (!PresetFileAccess::readPresetBytes(file, bytes))
        return;

    presetManager.processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));

    updateValueRefs();
}

void PresetBox::valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& property)
{
    // The box, a component, is only touched on the message thread. A host that saves its state
    // on another thread brings parameter values into the tree there: such a change is still an
    // edit, marked on the message thread. A host's restore replaces the tree and changes none of
    // its properties.
    if (!juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        if (property != presetManager.currentPresetProperty &&
            property != presetManager.presetModifiedProperty)
            modifiedMarker.triggerAsyncUpdate();

        return;
    }

    if (isUpdating)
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

void PresetBox::markModified()
{
    if (!isUpdating && !static_cast<bool>(presetModifiedValue.getValue()))
        presetModifiedValue = true;
}
