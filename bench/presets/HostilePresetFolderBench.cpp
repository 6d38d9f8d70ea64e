// Builds the preset menu of a hostile preset folder and answers every choice in it, printing how
// long each takes. The folder holds a chain of 16 folders that each hold two links to the next
// (and a preset), a link to "/", a FIFO named like a preset and a 50 MB file of random bytes
// named like one. Every figure should stay well under a second.

#include "PluginProcessor.h"
#include "PresetBox.h"
#include "PresetFileAccess.h"
#include "TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>

namespace
{
double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void countEntries(const juce::PopupMenu& menu, int& subMenus, int& items)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        if (const auto* sub = it.getItem().subMenu.get())
        {
            ++subMenus;
            countEntries(*sub, subMenus, items);
        }
        else
        {
            ++items;
        }
    }
}

bool makeHostileFolder(CorvathAudioProcessor& processor, const juce::File& folder)
{
    constexpr int chainLevels = 16;

    for (int k = 0; k <= chainLevels; ++k)
    {
        const auto level = folder.getChildFile("Level" + juce::String(k));
        if (!level.createDirectory())
            return false;

        // A real preset in every level, named after it.
        processor.presetManager->savePresetInternal(nullptr,
                                                    level.getChildFile("P" + juce::String(k) + ".rcp"));

        if (k > 0)
        {
            const auto previous = folder.getChildFile("Level" + juce::String(k - 1));
            if (!level.createSymbolicLink(previous.getChildFile("a"), false) ||
                !level.createSymbolicLink(previous.getChildFile("b"), false))
                return false;
        }
    }

    if (!juce::File("/").createSymbolicLink(folder.getChildFile("Everything"), false))
        return false;

    if (::mkfifo(folder.getChildFile("Pipe.rcp").getFullPathName().toRawUTF8(), 0644) != 0)
        return false;

    juce::FileOutputStream huge(folder.getChildFile("Huge.rcp"));
    juce::Random random(1);
    juce::HeapBlock<char> block(1 << 20);

    for (int i = 0; i < 50; ++i)
    {
        random.fillBitsRandomly(block.getData(), 1 << 20);
        if (!huge.write(block.getData(), 1 << 20))
            return false;
    }

    huge.flush();
    return huge.getStatus().wasOk();
}
} // namespace

int main()
{
    const TemporaryHome home("tessaryl-preset-folder-bench");

    if (!home.isReady())
        return 2;

    juce::ScopedJuceInitialiser_GUI juce;
    CorvathAudioProcessor processor;
    const auto folder = processor.presetManager->presetDirectory;

    if (!makeHostileFolder(processor, folder))
    {
        std::printf("could not make the hostile preset folder\n");
        return 2;
    }

    auto start = std::chrono::steady_clock::now();
    PresetBox box(*processor.presetManager);
    const double firstBuild = millisecondsSince(start);

    double slowestRefresh = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        start = std::chrono::steady_clock::now();
        box.refreshMenu();
        slowestRefresh = std::max(slowestRefresh, millisecondsSince(start));
    }

    int subMenus = 0, items = 0;
    countEntries(*box.getRootMenu(), subMenus, items);

    std::printf("menu: %d sub-menus, %d presets (bound %d entries, %.0f ms)\n", subMenus, items,
                PresetBox::maxMenuEntries, PresetBox::maxMenuBuildMilliseconds);
    std::printf("first build %.1f ms, slowest of 5 refreshes %.1f ms\n", firstBuild, slowestRefresh);

    // Every choice, delivered at once as a pick from the pop-up is: the load, and the refresh
    // that a newly loaded preset's name brings.
    double slowestChoice = 0.0, total = 0.0;
    juce::String slowestFile;
    const int numChoices = box.getNumItems();

    for (int i = 0; i < numChoices; ++i)
    {
        const auto file = processor.presetManager->presetFiles[i];
        box.setSelectedItemIndex(-1, juce::dontSendNotification);
        start = std::chrono::steady_clock::now();
        box.setSelectedItemIndex(i, juce::sendNotificationSync);
        const double took = millisecondsSince(start);
        total += took;

        if (took > slowestChoice)
        {
            slowestChoice = took;
            slowestFile = file.getFullPathName();
        }
    }

    std::printf("%d choices answered: slowest %.1f ms (%s), mean %.2f ms\n", numChoices, slowestChoice,
                slowestFile.toRawUTF8(), numChoices > 0 ? total / numChoices : 0.0);

    for (const char* name : {"Huge.rcp", "Pipe.rcp"})
    {
        start = std::chrono::steady_clock::now();
        juce::MemoryBlock bytes;
        const bool read = PresetFileAccess::readPresetBytes(folder.getChildFile(name), bytes);
        std::printf("%s: %s in %.3f ms\n", name, read ? "read" : "refused", millisecondsSince(start));
    }

    return 0;
}
