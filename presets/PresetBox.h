#pragma once

#include "PresetDialogs.h"
#include "ProcessorPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

/** The drop-down list of presets: the preset folder as a menu (sub-folders as sub-menus), the
    current preset's name with "*" appended while it is modified, a load of the file that the
    user picks, and the modified mark set when a parameter changes. Message thread only, apart
    from the notice that the host replaced the parameter tree's state. */
class PresetBox : public juce::ComboBox, public juce::ValueTree::Listener
{
public:
    explicit PresetBox(ProcessorPresetManager& presetManagerToUse);
    ~PresetBox() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Rebuilds the manager's presetFiles and the menu from the preset folder, then shows the
        current preset, marked when it is modified. */
    void refreshMenu();

    /** Fills menu from one folder: its sub-folders first, as sub-menus in the file system's
        order, then its presets sorted by full path without regard to case. Only regular files (or
        links to them) are presets; each real folder is listed at most once, so links can neither
        loop nor repeat a folder; and the menu stops growing at maxMenuEntries entries or after
        maxMenuBuildMilliseconds, whichever comes first. */
    void populateMenu(juce::PopupMenu& menu, const juce::File& folder);

    /** Binds the two Values to the properties of the tree in force. */
    void updateValueRefs();

    /** The change handler: loads the selected item's file into the processor. A file that is
        not a regular file, or is larger than any preset, is refused without being read. */
    void loadSelectedPreset();

    /** The bound on one menu build, so that any folder builds its menu quickly. */
    static constexpr int maxMenuEntries = 10000;
    static constexpr double maxMenuBuildMilliseconds = 250.0;

    ProcessorPresetManager& presetManager;
    bool isUpdating = false;
    int nextItemId = 1;
    juce::File presetDirectory;
    juce::String presetExtension;
    juce::Value presetModifiedValue;
    juce::Value currentPresetValue;

    /** Asks for a preset file when the selected one has gone; returns an empty File when the
        user cancels. Shows the platform's modal dialog unless replaced (tests do). */
    std::function<juce::File(const PresetDialogs::FileDialog&)> choosePresetFile{PresetDialogs::show};

private:
    void valueTreeRedirected(juce::ValueTree& treeWhichHasBeenChanged) override;

    /** One build of the menu: the folders listed so far (by real path) and what is left of
        its bound. */
    struct MenuBuild
    {
        std::set<juce::String> listedFolders;
        int entriesLeft = maxMenuEntries;
        double deadline = 0.0;

        bool isOver() const;
    };

    void populateMenu(juce::PopupMenu& menu, const juce::File& folder, MenuBuild& build);

    /** Binds the Values again on the message thread when the host replaced the state on another
        thread. */
    class Rebinder : public juce::AsyncUpdater
    {
    public:
        explicit Rebinder(PresetBox& boxToRebind) : box(boxToRebind) {}

        void handleAsyncUpdate() override { box.updateValueRefs(); }

    private:
        PresetBox& box;
    };

    Rebinder rebinder{*this};

    /** Marks the preset as modified; on the message thread, for parameter values that reached the
        tree on another thread. */
    void markModified();

    struct ModifiedMarker : public juce::AsyncUpdater
    {
        explicit ModifiedMarker(PresetBox& boxToMark) : box(boxToMark) {}
        void handleAsyncUpdate() override { box.markModified(); }
        PresetBox& box;
    };

    ModifiedMarker modifiedMarker{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBox)
};
