// The Save, Delete, Previous and Next buttons, clicked in an editor on a real processor with real
// preset files under a fresh HOME. The save dialog is replaced through the preset manager's seam.

#include "EditorTestSupport.h"
#include "FailingRemoval.h"
#include "ParameterIds.h"
#include "ProcessorPresetManager.h"

#include <vector>

using namespace EditorTest;

class PresetButtonsTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        editor = openEditor();
        box = childOfType<PresetBox>(*editor);
        ASSERT_NE(nullptr, box);
    }

    void TearDown() override { editor.reset(); }

    juce::ValueTree state() const { return processor.parameterTree->state; }
    juce::String currentPreset() const { return state()[manager.currentPresetProperty].toString(); }
    bool isModified() const { return static_cast<bool>(state()[manager.presetModifiedProperty]); }

    /** A preset file holding the processor's present state with "knob3" at the threshold, under
        the file's own name. */
    juce::File writePreset(const juce::String& relativePath, float threshold)
    {
        const auto file = folder.getChildFile(relativePath);
        auto tree = state().createCopy();
        tree.setProperty(manager.currentPresetProperty, file.getFileNameWithoutExtension(), nullptr);
        tree.setProperty(manager.presetModifiedProperty, false, nullptr);
        tree.getChildWithProperty("id", ParameterIds::threshold).setProperty("value", threshold, nullptr);

        file.getParentDirectory().createDirectory();
        juce::MemoryOutputStream bytes;
        tree.writeToStream(bytes);
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getDataSize()));
        return file;
    }

    /** The threshold stored in a preset file. */
    static float thresholdIn(const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        const auto tree = juce::ValueTree::readFromData(bytes.getData(), bytes.getSize());
        return static_cast<float>(tree.getChildWithProperty("id", ParameterIds::threshold)["value"]);
    }

    /** Clicks the button as the framework delivers a click, and lets what it posts happen. */
    void click(const char* buttonName)
    {
        auto* button = dynamic_cast<juce::Button*>(childNamed(*editor, buttonName));
        ASSERT_NE(nullptr, button) << buttonName;
        button->triggerClick();
        pump(150);
    }

    /** Lets the parameter tree's timer copy parameter values into the tree. */
    static void letTreeCatchUp() { pump(700); }

    /** The menu that the navigation tests step through: Sub/C, A, B, Default (ids 1 to 4). */
    void writeFourPresets()
    {
        writePreset("Sub/C.rcp", 3.0f);
        writePreset("A.rcp", 1.0f);
        writePreset("B.rcp", 2.0f);
        box->refreshMenu();
        pump(); // the refresh reloads the selected preset through its change notification
        ASSERT_EQ(4, box->getNumItems());
        ASSERT_EQ(juce::String("Default"), box->getText());
    }

    std::vector<juce::String> itemTexts() const
    {
        std::vector<juce::String> texts;
        for (int i = 0; i < box->getNumItems(); ++i)
            texts.push_back(box->getItemText(i));
        return texts;
    }

    ProcessorPresetManager& manager = *processor.presetManager;
    const juce::File folder = manager.presetDirectory;
    std::unique_ptr<CorvathAudioProcessorEditor> editor;
    PresetBox* box = nullptr;
};

TEST_F(PresetButtonsTest, NextAndPreviousStepThroughEveryPresetWithWrapAroundAndLoadIt)
{
    writeFourPresets();
    ASSERT_EQ(std::vector<juce::String>({"C", "A", "B", "Default"}), itemTexts());

    struct Step
    {
        const char* button;
        const char* preset;
        float threshold;
    };

    // From "Default", the last item: Next wraps to the first; Previous from the first wraps back.
    const Step steps[] = {
        {"Next Preset Button", "C", 3.0f},     {"Next Preset Button", "A", 1.0f},
        {"Next Preset Button", "B", 2.0f},     {"Previous Preset Button", "A", 1.0f},
        {"Previous Preset Button", "C", 3.0f}, {"Previous Preset Button", "Default", -10.0f},
    };

    for (const auto& step : steps)
    {
        click(step.button);
        SCOPED_TRACE(juce::String(step.button) + " to " + step.preset);
        EXPECT_EQ(juce::String(step.preset), box->getText());
        EXPECT_EQ(juce::String(step.preset), currentPreset());
        EXPECT_FALSE(isModified());
        EXPECT_NEAR(step.threshold, raw(ParameterIds::threshold), 1e-4f);
    }
}

TEST_F(PresetButtonsTest, WhileTheModifiedMarkShowsNextLoadsTheFirstPresetAndPreviousTheLast)
{
    writeFourPresets();

    setParameter(ParameterIds::inputGain, 5.0f);
    letTreeCatchUp();
    ASSERT_EQ(juce::String("Default*"), box->getText());
    ASSERT_EQ(-1, box->getSelectedItemIndex());

    click("Next Preset Button");
    EXPECT_EQ(juce::String("C"), box->getText());
    EXPECT_NEAR(3.0f, raw(ParameterIds::threshold), 1e-4f);
    EXPECT_FLOAT_EQ(0.0f, raw(ParameterIds::inputGain)); // the change since the last save is gone

    setParameter(ParameterIds::inputGain, 5.0f);
    letTreeCatchUp();
    ASSERT_EQ(juce::String("C*"), box->getText());

    click("Previous Preset Button");
    EXPECT_EQ(juce::String("Default"), box->getText());
    EXPECT_NEAR(-10.0f, raw(ParameterIds::threshold), 1e-4f);
}

TEST_F(PresetButtonsTest, NextAndPreviousOnTheOnlyPresetWhenItIsSelectedLoadNothing)
{
    ASSERT_EQ(1, box->getNumItems());
    ASSERT_EQ(0, box->getSelectedItemIndex());

    // Another threshold on disk would show if the file were loaded again.
    writePreset("Default.rcp", 5.0f);

    for (const char* button : {"Next Preset Button", "Previous Preset Button"})
    {
        click(button);
        EXPECT_EQ(0, box->getSelectedItemIndex()) << button;
        EXPECT_NEAR(-10.0f, raw(ParameterIds::threshold), 1e-4f) << button;
    }
}

TEST_F(PresetButtonsTest, DeleteRemovesTheSelectedFileClearsTheCurrentPresetAndLoadsNothing)
{
    writeFourPresets();
    box->setSelectedId(3, juce::sendNotificationSync); // B
    ASSERT_NEAR(2.0f, raw(ParameterIds::threshold), 1e-4f);
    ASSERT_EQ(juce::String("B"), currentPreset());

    click("Delete Button");

    EXPECT_FALSE(folder.getChildFile("B.rcp").exists());
    EXPECT_EQ(std::vector<juce::String>({"C", "A", "Default"}), itemTexts());
    EXPECT_EQ(juce::String(), currentPreset());
    EXPECT_FALSE(isModified());
    EXPECT_EQ(0, box->getSelectedId());
    EXPECT_EQ(juce::String(), box->getText()); // the box shows "No Preset Selected"

    pump(300);
    EXPECT_NEAR(2.0f, raw(ParameterIds::threshold), 1e-4f);
    EXPECT_EQ(juce::String(), currentPreset());
}

TEST_F(PresetButtonsTest, DeleteWithNothingSelectedDeletesNothing)
{
    writeFourPresets();

    // While the mark shows, nothing is selected.
    setParameter(ParameterIds::inputGain, 5.0f);
    letTreeCatchUp();
    ASSERT_EQ(juce::String("Default*"), box->getText());

    click("Delete Button");

    EXPECT_EQ(4, box->getNumItems());
    EXPECT_TRUE(folder.getChildFile("Default.rcp").existsAsFile());
    EXPECT_EQ(juce::String("Default"), currentPreset());
    EXPECT_TRUE(isModified());

    // A current preset that no item carries selects nothing either.
    state().setProperty(manager.currentPresetProperty, "Elsewhere", nullptr);
    ASSERT_EQ(juce::String("Elsewhere"), box->getText());
    ASSERT_EQ(-1, box->getSelectedItemIndex());

    click("Delete Button");
    EXPECT_EQ(4, box->getNumItems());
    EXPECT_EQ(4, folder.findChildFiles(juce::File::findFiles, true, "*.rcp").size());
}

TEST_F(PresetButtonsTest, DeletingTheOnlyPresetLeavesAnEmptyMenuWhereNextDoesNothingAndPreviousClears)
{
    click("Delete Button");

    EXPECT_FALSE(folder.getChildFile("Default.rcp").exists());
    EXPECT_EQ(0, box->getNumItems());
    EXPECT_EQ(0, box->getRootMenu()->getNumItems());
    EXPECT_EQ(juce::String("No Presets In Directory"), box->getTextWhenNoChoicesAvailable());
    EXPECT_EQ(juce::String(), box->getText());

    // A current name without a file: the box shows the name.
    state().setProperty(manager.currentPresetProperty, "Default", nullptr);
    ASSERT_EQ(juce::String("Default"), box->getText());

    click("Next Preset Button");
    EXPECT_EQ(juce::String("Default"), box->getText());

    click("Previous Preset Button");
    EXPECT_EQ(juce::String(), box->getText());
    EXPECT_EQ(juce::String("No Preset Selected"), box->getTextWhenNothingSelected());
    EXPECT_EQ(juce::String("Default"), currentPreset());
}

TEST_F(PresetButtonsTest, SaveWritesTheChosenFileSelectsItAndLoadsItBack)
{
    juce::File proposed;
    manager.chooseSaveFile = [&](const PresetDialogs::FileDialog& dialog)
    {
        proposed = dialog.initialFileOrFolder;
        return folder.getChildFile("Mine.rcp");
    };

    setParameter(ParameterIds::threshold, 6.0f);
    letTreeCatchUp();
    ASSERT_EQ(juce::String("Default*"), box->getText());

    click("Save Button");

    EXPECT_EQ(folder.getChildFile("New Preset.rcp"), proposed);
    ASSERT_TRUE(folder.getChildFile("Mine.rcp").existsAsFile());
    EXPECT_NEAR(6.0f, thresholdIn(folder.getChildFile("Mine.rcp")), 1e-4f);
    EXPECT_EQ(std::vector<juce::String>({"Default", "Mine"}), itemTexts());
    EXPECT_EQ(juce::String("Mine"), box->getText());
    EXPECT_EQ(1, box->getSelectedItemIndex());
    EXPECT_EQ(juce::String("Mine"), currentPreset());
    EXPECT_FALSE(isModified());
    EXPECT_NEAR(6.0f, raw(ParameterIds::threshold), 1e-4f);

    // Saved again over an existing preset: replaced, selected and its new content loaded back.
    manager.chooseSaveFile = [&](const PresetDialogs::FileDialog&)
    { return folder.getChildFile("Default.rcp"); };
    setParameter(ParameterIds::threshold, 9.0f);
    letTreeCatchUp();

    click("Save Button");

    EXPECT_NEAR(9.0f, thresholdIn(folder.getChildFile("Default.rcp")), 1e-4f);
    EXPECT_EQ(juce::String("Default"), box->getText());
    EXPECT_EQ(juce::String("Default"), currentPreset());
    EXPECT_NEAR(9.0f, raw(ParameterIds::threshold), 1e-4f);
}

TEST_F(PresetButtonsTest, CancelledSaveChangesNothingButStillRefreshes)
{
    manager.chooseSaveFile = [](const PresetDialogs::FileDialog&) { return juce::File(); };

    // Shown without the mark: the refresh selects the current preset again and its file loads.
    writePreset("Default.rcp", 4.0f);
    click("Save Button");

    EXPECT_EQ(1, folder.findChildFiles(juce::File::findFiles, true, "*.rcp").size());
    EXPECT_EQ(juce::String("Default"), currentPreset());
    EXPECT_EQ(juce::String("Default"), box->getText());
    EXPECT_NEAR(4.0f, raw(ParameterIds::threshold), 1e-4f);

    // Shown with the mark: the mark stays and nothing loads.
    setParameter(ParameterIds::threshold, 8.0f);
    letTreeCatchUp();
    ASSERT_EQ(juce::String("Default*"), box->getText());

    click("Save Button");

    EXPECT_EQ(juce::String("Default*"), box->getText());
    EXPECT_TRUE(isModified());
    EXPECT_NEAR(8.0f, raw(ParameterIds::threshold), 1e-4f);
    EXPECT_EQ(1, folder.findChildFiles(juce::File::findFiles, true, "*.rcp").size());
}

TEST_F(PresetButtonsTest, ADeleteThatFailsStillClearsTheCurrentPresetAndKeepsTheFileListed)
{
    writeFourPresets();
    box->setSelectedId(3, juce::sendNotificationSync); // B
    ASSERT_EQ(juce::String("B"), currentPreset());

    const auto b = folder.getChildFile("B.rcp");
    FailingRemoval::failFor(b);
    click("Delete Button");
    FailingRemoval::failFor({});

    EXPECT_TRUE(b.existsAsFile());
    EXPECT_EQ(std::vector<juce::String>({"C", "A", "B", "Default"}), itemTexts());
    EXPECT_EQ(juce::String(), currentPreset());
    EXPECT_FALSE(isModified());
    EXPECT_EQ(0, box->getSelectedId());
    EXPECT_EQ(juce::String(), box->getText());
}

TEST_F(PresetButtonsTest, SavingUnderANameThatTwoSubFoldersHoldLoadsTheFirstInMenuOrder)
{
    writePreset("One/Same.rcp", 1.0f);
    writePreset("Two/Same.rcp", 2.0f);
    box->refreshMenu();
    pump();

    // Sub-folders come in the file system's order; find which of the two comes first.
    const int first = manager.presetFiles.indexOf(folder.getChildFile("One/Same.rcp")) <
                              manager.presetFiles.indexOf(folder.getChildFile("Two/Same.rcp"))
                          ? 1
                          : 2;
    const auto firstFile = folder.getChildFile(first == 1 ? "One/Same.rcp" : "Two/Same.rcp");
    const auto secondFile = folder.getChildFile(first == 1 ? "Two/Same.rcp" : "One/Same.rcp");

    manager.chooseSaveFile = [&](const PresetDialogs::FileDialog&) { return secondFile; };
    setParameter(ParameterIds::threshold, 6.0f);
    letTreeCatchUp();

    click("Save Button");

    EXPECT_NEAR(6.0f, thresholdIn(secondFile), 1e-4f) << "the save went where it was asked to";
    EXPECT_EQ(manager.presetFiles.indexOf(firstFile), box->getSelectedItemIndex());
    EXPECT_EQ(juce::String("Same"), box->getText());
    EXPECT_NEAR(static_cast<float>(first), raw(ParameterIds::threshold), 1e-4f)
        << "the refresh selects the first item of that name, whose file then loads";
}
