// The preset box on a real processor and real preset folders under a fresh HOME: the menu and
// its ids, the texts it shows, the modified mark, loading a pick, bad files and links.

#include "ComponentTestSupport.h"
#include "PluginProcessor.h"
#include "PresetBox.h"
#include "PresetFileAccess.h"
#include "ProcessorPresetManager.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
/** One menu entry: a preset item (id > 0) or a sub-menu entry (id 0, with its entries). */
struct MenuEntry
{
    juce::String text;
    int id = 0;
    bool isSubMenu = false;
    std::vector<MenuEntry> subEntries;
};

std::vector<MenuEntry> entriesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuEntry entry{item.text, item.itemID, item.subMenu != nullptr, {}};

        if (item.subMenu != nullptr)
            entry.subEntries = entriesOf(*item.subMenu);

        entries.push_back(std::move(entry));
    }

    return entries;
}

std::vector<juce::String> textsOf(const std::vector<MenuEntry>& entries)
{
    std::vector<juce::String> texts;
    for (const auto& e : entries)
        texts.push_back(e.text);
    return texts;
}

/** The preset items of all levels, depth first, as the menu shows them. */
void collectItems(const std::vector<MenuEntry>& entries, std::vector<const MenuEntry*>& items)
{
    for (const auto& e : entries)
    {
        if (e.isSubMenu)
            collectItems(e.subEntries, items);
        else
            items.push_back(&e);
    }
}

void pump(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

/** Lets the parameter tree's timer copy parameter values into the tree. */
void letTreeCatchUp()
{
    pump(700);
}

class PresetBoxTest : public ::testing::Test
{
protected:
    juce::ValueTree state() const { return processor.parameterTree->state; }
    juce::String currentPreset() const { return state()[manager.currentPresetProperty].toString(); }
    bool isModified() const { return static_cast<bool>(state()[manager.presetModifiedProperty]); }

    float raw(const char* id) const { return processor.parameterTree->getRawParameterValue(id)->load(); }

    void setParameter(const char* id, float value)
    {
        auto* parameter = processor.parameterTree->getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    /** The processor's present state as a preset file named after the file, with "knob3" set to
        the given threshold. */
    juce::File writePreset(const juce::File& file, float threshold)
    {
        auto tree = state().createCopy();
        tree.setProperty(manager.currentPresetProperty, file.getFileNameWithoutExtension(), nullptr);
        tree.setProperty(manager.presetModifiedProperty, false, nullptr);
        tree.getChildWithProperty("id", "knob3").setProperty("value", threshold, nullptr);
        return writeState(file, tree);
    }

    static juce::File writeState(const juce::File& file, const juce::ValueTree& tree)
    {
        file.getParentDirectory().createDirectory();
        juce::MemoryOutputStream bytes;
        tree.writeToStream(bytes);
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getDataSize()));
        return file;
    }

    /** A file that the menu lists; its content does not matter. */
    static juce::File touch(const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE(file.replaceWithText("not a state"));
        return file;
    }

    juce::MemoryBlock stateBytes()
    {
        juce::MemoryBlock bytes;
        processor.getStateInformation(bytes);
        return bytes;
    }

    /** The item ids run 1, 2, 3 ... in depth-first menu order, and presetFiles, the box's item
        indices and the item texts agree with them. */
    void expectIdsMatchFiles(PresetBox& box)
    {
        std::vector<const MenuEntry*> items;
        const auto entries = entriesOf(*box.getRootMenu());
        collectItems(entries, items);

        ASSERT_EQ(static_cast<int>(items.size()), manager.presetFiles.size());
        ASSERT_EQ(static_cast<int>(items.size()), box.getNumItems());

        for (int i = 0; i < static_cast<int>(items.size()); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(i + 1, items[static_cast<size_t>(i)]->id);
            EXPECT_EQ(i + 1, box.getItemId(i));
            EXPECT_EQ(items[static_cast<size_t>(i)]->text,
                      manager.presetFiles[i].getFileNameWithoutExtension());
            EXPECT_EQ(box.getItemText(i), manager.presetFiles[i].getFileNameWithoutExtension());
        }
    }

    ComponentTest::FreshHome home;
    CorvathAudioProcessor processor;
    ProcessorPresetManager& manager = *processor.presetManager;
    const juce::File folder = manager.presetDirectory;
};
} // namespace

TEST_F(PresetBoxTest, SubFolderItemsTakeTheFirstIdsBeforeTheFolderOwnPresets)
{
    touch(folder.getChildFile("Bass/Deep.rcp"));
    touch(folder.getChildFile("Bass/Round.rcp"));

    PresetBox box(manager);
    const auto entries = entriesOf(*box.getRootMenu());

    ASSERT_EQ(2u, entries.size());
    EXPECT_TRUE(entries[0].isSubMenu);
    EXPECT_EQ(juce::String("Bass"), entries[0].text);
    EXPECT_EQ(std::vector<juce::String>({"Deep", "Round"}), textsOf(entries[0].subEntries));
    EXPECT_EQ(1, entries[0].subEntries[0].id);
    EXPECT_EQ(2, entries[0].subEntries[1].id);
    EXPECT_EQ(juce::String("Default"), entries[1].text);
    EXPECT_EQ(3, entries[1].id);

    EXPECT_EQ(folder.getChildFile("Bass/Deep.rcp"), manager.presetFiles[0]);
    EXPECT_EQ(folder.getChildFile("Bass/Round.rcp"), manager.presetFiles[1]);
    EXPECT_EQ(folder.getChildFile("Default.rcp"), manager.presetFiles[2]);

    // The current preset is selected by its name, without loading anything.
    EXPECT_EQ(2, box.getSelectedItemIndex());
    EXPECT_EQ(juce::String("Default"), box.getText());
    expectIdsMatchFiles(box);
}

TEST_F(PresetBoxTest, PresetsSortByFullPathIgnoringCaseAfterAllSubMenus)
{
    for (const char* name : {"beta", "Alpha", "alpha 2", "A_b", "Ab", "upper.RCP"})
        touch(folder.getChildFile(juce::String(name).containsChar('.') ? name : juce::String(name) + ".rcp"));

    touch(folder.getChildFile("Bass/Low.rcp"));
    folder.getChildFile("Empty").createDirectory();
    touch(folder.getChildFile(".Hidden/Secret.rcp"));
    touch(folder.getChildFile("notes.txt"));

    PresetBox box(manager);
    const auto entries = entriesOf(*box.getRootMenu());
    ASSERT_EQ(10u, entries.size());

    // Sub-menus first, in the file system's order, so only their set is fixed.
    std::vector<juce::String> subMenus;
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(entries[i].isSubMenu) << i;
        subMenus.push_back(entries[i].text);
    }
    std::sort(subMenus.begin(), subMenus.end());
    EXPECT_EQ(std::vector<juce::String>({".Hidden", "Bass", "Empty"}), subMenus);

    // A blank sorts before the extension's dot; "_" comes after the capitals; an extension in
    // capitals is an extension.
    const std::vector<MenuEntry> presets(entries.begin() + 3, entries.end());
    EXPECT_EQ(std::vector<juce::String>({"Ab", "alpha 2", "Alpha", "A_b", "beta", "Default", "upper"}),
              textsOf(presets));

    for (const auto& e : entries)
    {
        if (e.text == "Empty")
        {
            EXPECT_TRUE(e.subEntries.empty());
        }
        else if (e.text == ".Hidden")
        {
            EXPECT_EQ(std::vector<juce::String>({"Secret"}), textsOf(e.subEntries));
        }
    }

    expectIdsMatchFiles(box);
}

TEST_F(PresetBoxTest, ShowsTheCurrentPresetOrTheFixedTexts)
{
    PresetBox box(manager);
    EXPECT_EQ(juce::String("No Preset Selected"), box.getTextWhenNothingSelected());
    EXPECT_EQ(juce::String("No Presets In Directory"), box.getTextWhenNoChoicesAvailable());

    const struct
    {
        const char* name;
        bool modified;
        const char* shown;
        int selected;
    } cases[] = {
        {"Default", false, "Default", 0},
        {"Default", true, "Default*", -1},
        {"Elsewhere", false, "Elsewhere", -1},
        {"Elsewhere", true, "*", -1},
        {"", false, "", -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + (c.modified ? " modified" : ""));

        // Set without telling the box, as a restored state would, then refresh.
        state().setPropertyExcludingListener(&box, manager.currentPresetProperty, c.name, nullptr);
        state().setPropertyExcludingListener(&box, manager.presetModifiedProperty, c.modified, nullptr);
        box.refreshMenu();

        EXPECT_EQ(juce::String(c.shown), box.getText());
        EXPECT_EQ(c.selected, box.getSelectedItemIndex());
    }

    // An empty folder leaves the menu without entries.
    folder.getChildFile("Default.rcp").deleteFile();
    box.refreshMenu();
    EXPECT_EQ(0, box.getNumItems());
    EXPECT_TRUE(manager.presetFiles.isEmpty());
    pump();
}

TEST_F(PresetBoxTest, ParameterChangeMarksPresetModifiedOnceTreeHasIt)
{
    PresetBox box(manager);
    ASSERT_EQ(juce::String("Default"), box.getText());

    setParameter("knob3", 6.0f);
    EXPECT_EQ(juce::String("Default"), box.getText()) << "the tree has not caught up yet";

    letTreeCatchUp();
    EXPECT_TRUE(isModified());
    EXPECT_EQ(juce::String("Default*"), box.getText());
    EXPECT_EQ(-1, box.getSelectedItemIndex());
    EXPECT_NEAR(6.0f, raw("knob3"), 1e-3f) << "marking loads nothing";

    setParameter("knob5", 3.0f);
    letTreeCatchUp();
    EXPECT_EQ(juce::String("Default*"), box.getText());

    // Picking the preset while the mark shows loads it, with its own cleared flag.
    box.setSelectedItemIndex(0, juce::sendNotificationAsync);
    pump();
    EXPECT_NEAR(-10.0f, raw("knob3"), 1e-3f);
    EXPECT_NEAR(1.0f, raw("knob5"), 1e-3f);
    EXPECT_FALSE(isModified());
    EXPECT_EQ(juce::String("Default"), box.getText());
    EXPECT_EQ(0, box.getSelectedItemIndex());
}

// A host that saves its state on one of its own threads brings the tree up to date there, before
// the tree's timer would: the change still marks the preset, once the message thread runs.
TEST_F(PresetBoxTest, AChangeThatAHostSaveOnItsOwnThreadBringsInStillMarksThePreset)
{
    PresetBox box(manager);
    setParameter("knob3", 6.0f);

    juce::MemoryBlock saved;
    std::thread([&] { processor.getStateInformation(saved); }).join();
    ASSERT_FALSE(isModified()) << "the box touches the tree only on the message thread";

    pump();
    EXPECT_TRUE(isModified());
    EXPECT_EQ(juce::String("Default*"), box.getText());
}

// A knob turned just before a save is in the saved preset, and the saved preset is not modified.
TEST_F(PresetBoxTest, ASaveRightAfterAKnobTurnHoldsItAndLeavesNoMark)
{
    PresetBox box(manager);
    setParameter("knob3", 6.0f);

    const auto file = folder.getChildFile("Turned.rcp");
    manager.savePresetInternal(&box, file);
    box.refreshMenu(); // as the editor's save button does
    pump(700);

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const auto saved = juce::ValueTree::readFromData(bytes.getData(), bytes.getSize());
    EXPECT_NEAR(6.0, static_cast<double>(saved.getChildWithProperty("id", "knob3")["value"]), 1e-3);
    EXPECT_FALSE(static_cast<bool>(saved[manager.presetModifiedProperty]));
    EXPECT_FALSE(isModified());
    EXPECT_EQ(juce::String("Turned"), box.getText());
}

TEST_F(PresetBoxTest, PickLoadsFileThroughAsynchronousNotification)
{
    writePreset(folder.getChildFile("Loud.rcp"), 5.0f);

    PresetBox box(manager);
    ASSERT_EQ(std::vector<juce::String>({"Default", "Loud"}), textsOf(entriesOf(*box.getRootMenu())));

    box.setSelectedId(2);
    EXPECT_NEAR(-10.0f, raw("knob3"), 1e-3f) << "nothing loads before the notification is delivered";

    pump();
    EXPECT_NEAR(5.0f, raw("knob3"), 1e-3f);
    EXPECT_EQ(juce::String("Loud"), currentPreset());
    EXPECT_FALSE(isModified());
    EXPECT_EQ(juce::String("Loud"), box.getText());
    EXPECT_EQ(1, box.getSelectedItemIndex());

    // The Values follow the replaced tree, and the box still hears its changes.
    EXPECT_EQ(juce::String("Loud"), box.currentPresetValue.toString());
    setParameter("knob3", 7.0f);
    letTreeCatchUp();
    EXPECT_EQ(juce::String("Loud*"), box.getText());
    EXPECT_TRUE(static_cast<bool>(box.presetModifiedValue.getValue()));
}

TEST_F(PresetBoxTest, FileThatIsNoStateLoadsNothing)
{
    touch(folder.getChildFile("Broken.rcp"));
    folder.getChildFile("Empty.rcp").create();
    const auto locked = writePreset(folder.getChildFile("Locked.rcp"), 9.0f);
    locked.setReadOnly(true);
    ::chmod(locked.getFullPathName().toRawUTF8(), 0);
    const bool canLockFiles = !juce::FileInputStream(locked).openedOk(); // not as root

    setParameter("knob3", 3.0f);
    letTreeCatchUp();

    PresetBox box(manager);
    const auto before = stateBytes();

    for (const char* name : {"Broken", "Empty", "Locked"})
    {
        SCOPED_TRACE(name);

        if (juce::String(name) == "Locked" && !canLockFiles)
            continue;

        const int index = manager.presetFiles.indexOf(folder.getChildFile(juce::String(name) + ".rcp"));
        ASSERT_GE(index, 0);

        box.setSelectedItemIndex(index, juce::sendNotificationAsync);
        pump();

        EXPECT_EQ(before, stateBytes());
        EXPECT_NEAR(3.0f, raw("knob3"), 1e-3f);
        EXPECT_EQ(index, box.getSelectedItemIndex()) << "the pick stays selected";
    }

    ::chmod(locked.getFullPathName().toRawUTF8(), 0644);
}

TEST_F(PresetBoxTest, VanishedFileAsksForAnotherAndCancelLoadsNothing)
{
    const auto gone = writePreset(folder.getChildFile("Gone.rcp"), 4.0f);
    const auto elsewhere = writePreset(home.folder.getChildFile("Elsewhere.rcp"), 8.0f);

    PresetBox box(manager);
    int asked = 0;
    juce::File answer;
    box.choosePresetFile = [&](const PresetDialogs::FileDialog& dialog)
    {
        ++asked;
        EXPECT_EQ(juce::String("Choose preset..."), dialog.title);
        EXPECT_EQ(folder, dialog.initialFileOrFolder);
        EXPECT_EQ(juce::String("*.rcp"), dialog.filePatterns);
        EXPECT_EQ(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                  dialog.flags);
        return answer;
    };

    ASSERT_TRUE(gone.deleteFile());
    const int goneIndex = manager.presetFiles.indexOf(gone);

    box.setSelectedItemIndex(goneIndex, juce::sendNotificationAsync);
    pump();
    EXPECT_EQ(1, asked);
    EXPECT_NEAR(-10.0f, raw("knob3"), 1e-3f);

    answer = elsewhere;
    box.setSelectedItemIndex(manager.presetFiles.indexOf(folder.getChildFile("Default.rcp")),
                             juce::dontSendNotification);
    box.setSelectedItemIndex(goneIndex, juce::sendNotificationAsync);
    pump();
    EXPECT_EQ(2, asked);
    EXPECT_NEAR(8.0f, raw("knob3"), 1e-3f);
    EXPECT_EQ(juce::String("Elsewhere"), currentPreset());
}

TEST_F(PresetBoxTest, LinksAreFollowedButEachRealFolderIsListedOnce)
{
    touch(folder.getChildFile("Bass/Deep.rcp"));
    const auto bass = folder.getChildFile("Bass");

    ASSERT_TRUE(folder.createSymbolicLink(bass.getChildFile("Up"), false));         // back to an ancestor
    ASSERT_TRUE(bass.createSymbolicLink(bass.getChildFile("Again"), false));        // to itself
    ASSERT_TRUE(bass.createSymbolicLink(folder.getChildFile("Favourites"), false)); // a second way in
    ASSERT_TRUE(
        folder.getChildFile("Missing.rcp").createSymbolicLink(folder.getChildFile("Gone.rcp"), false));
    ASSERT_TRUE(folder.getChildFile("Nowhere").createSymbolicLink(folder.getChildFile("Lost"), false));
    ASSERT_EQ(0, ::symlink("Loop.rcp", folder.getChildFile("Loop.rcp").getFullPathName().toRawUTF8()));

    PresetBox box(manager);
    const auto entries = entriesOf(*box.getRootMenu());

    // Bass and the link to it are one folder, listed once under whichever name comes first;
    // inside it, the links back up and to itself add nothing.
    ASSERT_EQ(2u, entries.size());
    EXPECT_TRUE(entries[0].text == "Bass" || entries[0].text == "Favourites");
    EXPECT_TRUE(entries[0].isSubMenu);
    EXPECT_EQ(std::vector<juce::String>({"Deep"}), textsOf(entries[0].subEntries));
    EXPECT_EQ(juce::String("Default"), entries[1].text);

    expectIdsMatchFiles(box);
}

TEST_F(PresetBoxTest, HostRestoreRebindsValuesWithoutChangingTheBox)
{
    PresetBox box(manager);
    ASSERT_EQ(juce::String("Default"), box.getText());

    auto restored = state().createCopy();
    restored.setProperty(manager.currentPresetProperty, "Restored", nullptr);
    juce::MemoryOutputStream restoredBytes;
    restored.writeToStream(restoredBytes);

    processor.setStateInformation(restoredBytes.getData(), static_cast<int>(restoredBytes.getDataSize()));
    EXPECT_EQ(juce::String("Restored"), box.currentPresetValue.toString());
    EXPECT_EQ(juce::String("Default"), box.getText());
    EXPECT_EQ(0, box.getSelectedItemIndex());

    // The mark goes on the item that is still selected.
    setParameter("knob2", 3.0f);
    letTreeCatchUp();
    EXPECT_EQ(juce::String("Default*"), box.getText());

    // A restore on another thread is bound on the message thread.
    const auto restoreOnOtherThread = [this](const char* name)
    {
        auto tree = state().createCopy();
        tree.setProperty(manager.currentPresetProperty, name, nullptr);
        tree.setProperty(manager.presetModifiedProperty, false, nullptr);
        juce::MemoryOutputStream bytes;
        tree.writeToStream(bytes);
        std::thread host(
            [&] { processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getDataSize())); });
        host.join();
    };

    restoreOnOtherThread("Threaded");
    pump();
    EXPECT_EQ(juce::String("Threaded"), box.currentPresetValue.toString());

    restoreOnOtherThread("Again");
    box.refreshMenu();
    EXPECT_EQ(juce::String("Again"), box.currentPresetValue.toString());
    EXPECT_EQ(juce::String("Again"), box.getText());
    EXPECT_FALSE(static_cast<bool>(box.presetModifiedValue.getValue()));
    pump();
}

namespace
{
/** All sub-menu entries and preset items of a menu, at every level. */
void countEntries(const std::vector<MenuEntry>& entries, int& subMenus, int& items)
{
    for (const auto& e : entries)
    {
        if (e.isSubMenu)
        {
            ++subMenus;
            countEntries(e.subEntries, subMenus, items);
        }
        else
        {
            ++items;
        }
    }
}

/** Opens a FIFO for writing after a while, which releases a reader blocked in opening it, and
    tells whether it had to. */
class FifoRescue
{
public:
    explicit FifoRescue(const juce::File& fifo)
        : thread(
              [this, path = fifo.getFullPathName().toStdString()]
              {
                  for (int i = 0; i < 40 && !done; ++i)
                      std::this_thread::sleep_for(std::chrono::milliseconds(50));

                  while (!done)
                  {
                      // Succeeds only while a reader has it open (or waits to).
                      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0)
                      {
                          rescued = true;
                          ::close(fd);
                      }
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  }
              })
    {
    }

    ~FifoRescue()
    {
        done = true;
        thread.join();
    }

    bool hadToRescue() const { return rescued; }

private:
    std::atomic<bool> done{false}, rescued{false};
    std::thread thread;
};
} // namespace

TEST_F(PresetBoxTest, AFifoIsNeitherListedNorRead)
{
    const auto fifo = folder.getChildFile("Pipe.rcp");
    ASSERT_EQ(0, ::mkfifo(fifo.getFullPathName().toRawUTF8(), 0644));
    ASSERT_TRUE(fifo.createSymbolicLink(folder.getChildFile("Linked.rcp"), false));

    PresetBox box(manager);
    EXPECT_EQ(std::vector<juce::String>({"Default"}), textsOf(entriesOf(*box.getRootMenu())));

    // Chosen in the dialog that replaces a vanished file: refused without blocking.
    const auto gone = writePreset(folder.getChildFile("Gone.rcp"), 4.0f);
    box.refreshMenu();
    ASSERT_TRUE(gone.deleteFile());
    box.choosePresetFile = [&](const PresetDialogs::FileDialog&) { return fifo; };
    const auto before = stateBytes();

    FifoRescue rescue(fifo);
    box.setSelectedItemIndex(manager.presetFiles.indexOf(gone), juce::sendNotificationAsync);
    pump();

    EXPECT_FALSE(rescue.hadToRescue()) << "the load blocked in opening the FIFO";
    EXPECT_EQ(before, stateBytes());
}

TEST_F(PresetBoxTest, AFolderNamedLikeAPresetIsListedAsTheFolderItIs)
{
    touch(folder.getChildFile("Group.rcp/Inner.rcp"));

    PresetBox box(manager);
    const auto entries = entriesOf(*box.getRootMenu());

    ASSERT_EQ(2u, entries.size());
    EXPECT_TRUE(entries[0].isSubMenu);
    EXPECT_EQ(juce::String("Group"), entries[0].text);
    EXPECT_EQ(std::vector<juce::String>({"Inner"}), textsOf(entries[0].subEntries));
    EXPECT_EQ(juce::String("Default"), entries[1].text);
    expectIdsMatchFiles(box);
}

TEST_F(PresetBoxTest, AFileLargerThanAnyPresetIsRefusedUnread)
{
    // A valid preset followed by padding: the state reader would take it, so only the size check
    // keeps it out. At the bound exactly it still loads.
    const auto padded = [&](const char* name, float threshold, juce::int64 totalSize)
    {
        const auto file = writePreset(folder.getChildFile(name), threshold);
        juce::FileOutputStream out(file);
        out.writeRepeatedByte(0, static_cast<size_t>(totalSize - file.getSize()));
        out.flush();
        return file;
    };

    const auto atBound = padded("AtBound.rcp", 3.0f, PresetFileAccess::maxPresetBytes);
    const auto beyond = padded("Beyond.rcp", 7.0f, PresetFileAccess::maxPresetBytes + 1);
    ASSERT_EQ(PresetFileAccess::maxPresetBytes + 1, beyond.getSize());

    PresetBox box(manager);

    box.setSelectedItemIndex(manager.presetFiles.indexOf(beyond), juce::sendNotificationAsync);
    pump();
    EXPECT_NEAR(-10.0f, raw("knob3"), 1e-3f);
    EXPECT_EQ(juce::String("Default"), currentPreset());

    box.setSelectedItemIndex(manager.presetFiles.indexOf(atBound), juce::sendNotificationAsync);
    pump();
    EXPECT_NEAR(3.0f, raw("knob3"), 1e-3f);
    EXPECT_EQ(juce::String("AtBound"), currentPreset());
}

TEST_F(PresetBoxTest, DoubleLinkedFoldersAreListedOnceEach)
{
    // Level k holds two links to level k + 1: followed blindly, the menu doubles at every level.
    constexpr int levels = 10;
    auto level = folder.getChildFile("Chain");

    for (int k = 0; k < levels; ++k)
    {
        const auto next = folder.getChildFile("Level" + juce::String(k + 1));
        ASSERT_TRUE(next.createDirectory());
        ASSERT_TRUE(level.createDirectory());
        ASSERT_TRUE(next.createSymbolicLink(level.getChildFile("a"), false));
        ASSERT_TRUE(next.createSymbolicLink(level.getChildFile("b"), false));
        touch(next.getChildFile("P" + juce::String(k + 1) + ".rcp"));
        level = next;
    }

    PresetBox box(manager);

    int subMenus = 0, items = 0;
    countEntries(entriesOf(*box.getRootMenu()), subMenus, items);
    EXPECT_EQ(levels + 1, subMenus) << "Chain and Level1 to Level10, once each";
    EXPECT_EQ(levels + 1, items) << "P1 to P10 once each, and Default";
    expectIdsMatchFiles(box);
}

TEST_F(PresetBoxTest, TheMenuStopsGrowingAtItsBound)
{
    const auto many = folder.getChildFile("Many");
    ASSERT_TRUE(many.createDirectory());

    for (int i = 0; i < PresetBox::maxMenuEntries + 5; ++i)
        ASSERT_TRUE(many.getChildFile("P" + juce::String(i) + ".rcp").create());

    PresetBox box(manager);
    const auto entries = entriesOf(*box.getRootMenu());

    int subMenus = 0, items = 0;
    countEntries(entries, subMenus, items);
    EXPECT_GT(items, 1);
    EXPECT_LE(subMenus + items, PresetBox::maxMenuEntries);
    expectIdsMatchFiles(box);

    // The folder's own presets were counted before the sub-folder used up the bound.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(juce::String("Default"), entries[1].text);
}

TEST_F(PresetBoxTest, ASaveKilledHalfWayLeavesNothingTheMenuLists)
{
    const auto target = folder.getChildFile("Cut.rcp");

    // A child process writes the preset under a file-size limit of 0, which kills it at its
    // first write, after the temporary file has been made. The child runs only the file code,
    // which takes none of the locks that other threads may hold at the fork.
    const auto bytes = stateBytes();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);

    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        PresetFileAccess::replaceFileContent(target, bytes);
        ::_exit(0);
    }

    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    if (::waitpid(child, &status, WNOHANG) == 0)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the saving process did not end";
    }

    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not cut short";
    EXPECT_FALSE(target.exists());
    EXPECT_EQ(2, folder.findChildFiles(juce::File::findFiles, false, "*").size())
        << "Default.rcp and the cut temporary file";

    PresetBox box(manager);
    EXPECT_EQ(std::vector<juce::String>({"Default"}), textsOf(entriesOf(*box.getRootMenu())));
}

TEST_F(PresetBoxTest, PickingTheSelectedItemAgainLoadsNothing)
{
    const auto loud = writePreset(folder.getChildFile("Loud.rcp"), 5.0f);

    PresetBox box(manager);
    box.setSelectedId(2, juce::sendNotificationAsync);
    pump();
    ASSERT_NEAR(5.0f, raw("knob3"), 1e-3f);

    // Another threshold on disk would show if the file were loaded again.
    writePreset(loud, 9.0f);
    box.setSelectedId(2, juce::sendNotificationAsync);
    pump();

    EXPECT_NEAR(5.0f, raw("knob3"), 1e-3f);
    EXPECT_EQ(1, box.getSelectedItemIndex());
}

TEST_F(PresetBoxTest, TreeChangesOffTheMessageThreadLeaveTheBoxAlone)
{
    PresetBox box(manager);
    ASSERT_EQ(juce::String("Default"), box.getText());

    // A host thread changing a parameter's value in the tree is no edit by the user: the box
    // neither marks the preset modified nor touches its text from that thread.
    std::thread host([this]
                     { state().getChildWithProperty("id", "knob3").setProperty("value", 3.0, nullptr); });
    host.join();

    EXPECT_FALSE(isModified());
    EXPECT_EQ(juce::String("Default"), box.getText());
    EXPECT_EQ(0, box.getSelectedItemIndex());
}
