/*
 * Tests how the preset manager saves and how the processor starts, against the fixture's home
 * folder: creating the preset folder with a Default.rcp that holds the processor's state,
 * numbering "New Preset" proposals, replacing whole files, leaving the state tree and folder
 * untouched on cancel or failure, asking before overwriting a name completed with the extension,
 * and writing through a hidden temporary file. The dialogs are replaced by lambdas on
 * chooseSaveFile and confirmOverwrite, so each test picks the answers. savePresetInternal takes a
 * listener to leave out of notifications and a target file, and an empty target makes it ask the
 * save dialog. Results are checked through file bytes, folder listings and the two preset
 * properties on the parameter tree's state.
 */
#include "PresetFileAccess.h"
#include "ProcessorPresetManager.h"
#include "ProcessorTestSupport.h"

#include <csignal>
#include <vector>
#include <sys/resource.h>

using namespace TestSupport;

namespace
{
juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

/** Every entry of a folder, hidden ones included, so that stray temporary files show up. */
juce::StringArray entriesOf(const juce::File& folder)
{
    juce::StringArray names;
    // The search is recursive and names are relative to the folder, so a nested file reads as
    // "Taken.rcp/inside.txt".
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*"))
        names.add(f.getRelativePathFrom(folder));
    // Sorted with case taken into account, which puts "Crunch.rcp" before "Default.rcp" and a
    // folder's name before its children, as the expected lists assume.
    names.sort(false);
    return names;
}

juce::String currentPreset(CorvathAudioProcessor& processor)
{
    return processor.parameterTree->state.getProperty("Current_Selected_Preset").toString();
}

juce::var modifiedMark(CorvathAudioProcessor& processor)
{
    // Returned as a var so that a property holding true, holding false or missing can be told
    // apart.
    return processor.parameterTree->state.getProperty("Preset_Has_Been_Modified");
}

// Counts every property change on the tree it listens to, whichever property it is, to prove who
// was and was not told of a save.
struct PropertyCounter : juce::ValueTree::Listener
{
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { ++changes; }
    int changes = 0;
};

class Presets : public testing::Test
{
protected:
    /** Stands in for the save dialog: records the proposed file and answers with `answer`, or with
        the proposal itself when `answer` is empty and `cancel` is false. */
    void answerSaveDialogWith(CorvathAudioProcessor& processor, juce::File answer = {}, bool cancel = false)
    {
        // Replacing chooseSaveFile means that a save with an empty target never opens a real
        // dialog; the lambda copies answer and cancel and reaches proposals through this, so it
        // stays usable for as long as the fixture lives.
        processor.presetManager->chooseSaveFile =
            [this, answer, cancel](const PresetDialogs::FileDialog& dialog)
        {
            const auto proposed = dialog.initialFileOrFolder;
            proposals.add(proposed);
            // Cancelling answers with an empty File, which the manager must take as no choice at
            // all.
            return cancel ? juce::File() : (answer == juce::File() ? proposed : answer);
        };
    }

    // Puts the two preset properties into a known state before a save, so a test can tell whether
    // the save rewrote them; nullptr means no undo manager records the change.
    void setPresetProperties(CorvathAudioProcessor& processor, const juce::var& name,
                             const juce::var& modified)
    {
        processor.parameterTree->state.setProperty("Current_Selected_Preset", name, nullptr);
        processor.parameterTree->state.setProperty("Preset_Has_Been_Modified", modified, nullptr);
    }

    // The tests expect home.presetFolder() to be the folder the manager uses, as the first test
    // checks through presetDirectory.
    FreshHome home;
    // Every file the save dialog was offered as its starting point, in call order.
    juce::Array<juce::File> proposals;
};
} // namespace

TEST_F(Presets, FirstStartCreatesTheFolderAndTheDefaultPreset)
{
    // No Documents folder exists yet, so whatever the processor finds afterwards it created
    // itself.
    ASSERT_FALSE(home.folder.getChildFile("Documents").exists());

    CorvathAudioProcessor processor;

    EXPECT_EQ(processor.presetManager->presetDirectory, home.presetFolder());
    EXPECT_EQ(processor.presetManager->presetExtension, ".rcp");
    EXPECT_TRUE(processor.presetManager->presetFiles.isEmpty());
    ASSERT_TRUE(home.presetFolder().isDirectory());
    // The new folder holds only the default preset, with no temporary or hidden file left over.
    EXPECT_EQ(entriesOf(home.presetFolder()), juce::StringArray("Default.rcp"));

    const auto content = contentOf(home.presetFolder().getChildFile("Default.rcp"));
    // The default preset's bytes equal the processor's current state, stored under the name
    // "Default", not marked modified, with 13 children to go with the 13 parameters.
    EXPECT_EQ(content, stateOf(processor));
    const auto stored = treeOf(content);
    EXPECT_EQ(stored.getProperty("Current_Selected_Preset").toString(), "Default");
    EXPECT_EQ(stored.getProperty("Preset_Has_Been_Modified"), juce::var(false));
    EXPECT_EQ(stored.getNumChildren(), 13);
}

TEST_F(Presets, ALaterProcessorLeavesAnExistingDefaultAlone)
{
    const auto defaultFile = home.presetFolder().getChildFile("Default.rcp");
    {
        // Its own scope, so the first processor is gone before the default file is rewritten.
        CorvathAudioProcessor first;
    }
    ASSERT_TRUE(defaultFile.existsAsFile());

    // The user has overwritten the default preset with settings of their own.
    juce::MemoryBlock usersDefault;
    {
        CorvathAudioProcessor other;
        set(other, "knob3", 5.0f);
        // Lets knob3's new value reach the state tree before that state is taken as the file's
        // content.
        letTreeCatchUp();
        other.parameterTree->state.setProperty("Current_Selected_Preset", "Mine", nullptr);
        usersDefault = stateOf(other);
    }
    ASSERT_TRUE(defaultFile.replaceWithData(usersDefault.getData(), usersDefault.getSize()));

    // A later processor must neither rewrite an existing Default.rcp nor load it: knob3 stays at
    // its -10 default and the name reads "Default" while the file still says "Mine".
    CorvathAudioProcessor second;

    EXPECT_EQ(contentOf(defaultFile), usersDefault);
    EXPECT_EQ(raw(second, "knob3"), -10.0f) << "the default preset is not loaded";
    EXPECT_EQ(currentPreset(second), "Default");
    EXPECT_EQ(modifiedMark(second), juce::var(false));
}

TEST_F(Presets, AFolderNamedLikeTheDefaultPresetIsLeftAsItIs)
{
    const auto folderNamedDefault = home.presetFolder().getChildFile("Default.rcp");
    // A directory called Default.rcp takes the default file's name; the processor must still start
    // with the name "Default", unmodified, and leave the directory and its content as they were.
    ASSERT_TRUE(folderNamedDefault.createDirectory());
    ASSERT_TRUE(folderNamedDefault.getChildFile("inside.txt").replaceWithText("keep"));

    CorvathAudioProcessor processor;

    EXPECT_TRUE(folderNamedDefault.isDirectory());
    EXPECT_EQ(entriesOf(home.presetFolder()), juce::StringArray("Default.rcp", "Default.rcp/inside.txt"));
    EXPECT_EQ(currentPreset(processor), "Default");
    EXPECT_EQ(modifiedMark(processor), juce::var(false));
}

TEST_F(Presets, NewPresetNamesAreNumberedInBrackets)
{
    CorvathAudioProcessor processor;
    answerSaveDialogWith(processor);

    // Each round marks the state as modified under another name and saves, and the dialog accepts
    // what it is offered, so each proposal must skip the names already taken: "New Preset.rcp",
    // then "New Preset(2).rcp", then "New Preset(3).rcp".
    for (int i = 0; i < 3; ++i)
    {
        setPresetProperties(processor, "Something", true);
        processor.presetManager->savePresetInternal(nullptr, {});
    }

    ASSERT_EQ(proposals.size(), 3);
    EXPECT_EQ(proposals[0], home.presetFolder().getChildFile("New Preset.rcp"));
    EXPECT_EQ(proposals[1], home.presetFolder().getChildFile("New Preset(2).rcp"));
    EXPECT_EQ(proposals[2], home.presetFolder().getChildFile("New Preset(3).rcp"));

    EXPECT_EQ(currentPreset(processor), "New Preset(3)");
    EXPECT_EQ(modifiedMark(processor), juce::var(false));

    // Each saved file stores its own name without extension as the preset name and is not marked
    // modified, so the properties are set before the state is written.
    for (const auto& file : proposals)
    {
        const auto stored = treeOf(contentOf(file));
        EXPECT_EQ(stored.getProperty("Current_Selected_Preset").toString(),
                  file.getFileNameWithoutExtension());
        EXPECT_EQ(stored.getProperty("Preset_Has_Been_Modified"), juce::var(false));
    }
    EXPECT_EQ(contentOf(proposals[2]), stateOf(processor));
}

TEST_F(Presets, SavingOverAPresetReplacesItsWholeContent)
{
    CorvathAudioProcessor processor;
    const auto target = home.presetFolder().getChildFile("Mine.rcp");

    // An older, longer file whose stored name is not its own.
    {
        CorvathAudioProcessor other;
        other.parameterTree->state.setProperty("Current_Selected_Preset", "Something else", nullptr);
        auto old = stateOf(other);
        // The 5000 extra bytes make the old file longer than the new state, so a save that
        // overwrote only the start would leave a tail and fail the byte comparison below.
        old.append(juce::String::repeatedString("x", 5000).toRawUTF8(), 5000);
        ASSERT_TRUE(target.replaceWithData(old.getData(), old.getSize()));
    }

    set(processor, "knob1", 33.0f);
    letTreeCatchUp();
    setPresetProperties(processor, "Other", true);
    processor.presetManager->savePresetInternal(nullptr, target);

    EXPECT_EQ(contentOf(target), stateOf(processor));
    // The stored name follows the target's file name, not the "Other" set before the save nor the
    // "Something else" inside the old file.
    EXPECT_EQ(treeOf(contentOf(target)).getProperty("Current_Selected_Preset").toString(), "Mine");
    EXPECT_EQ(currentPreset(processor), "Mine");
    EXPECT_EQ(entriesOf(home.presetFolder()), juce::StringArray("Default.rcp", "Mine.rcp"));
}

TEST_F(Presets, CancellingTheDialogChangesNothing)
{
    CorvathAudioProcessor processor;
    answerSaveDialogWith(processor, {}, true);
    setPresetProperties(processor, "Before", true);
    PropertyCounter listener;
    // Attached after the properties are set, so it counts only what the cancelled save itself
    // writes.
    processor.parameterTree->state.addListener(&listener);

    processor.presetManager->savePresetInternal(nullptr, {});

    // The dialog was asked exactly once and its cancel ended the save.
    EXPECT_EQ(proposals.size(), 1);
    EXPECT_EQ(listener.changes, 0);
    EXPECT_EQ(currentPreset(processor), "Before");
    EXPECT_EQ(modifiedMark(processor), juce::var(true));
    EXPECT_EQ(entriesOf(home.presetFolder()), juce::StringArray("Default.rcp"));
    processor.parameterTree->state.removeListener(&listener);
}

TEST_F(Presets, SavingOutsideThePresetFolderOrWithACapitalExtension)
{
    struct Case
    {
        juce::File file;
        const char* name;
    };

    // Three targets: a folder outside the preset folder, an upper-case extension that is kept as
    // it is, and a subfolder of the preset folder; each expected name is the file name without its
    // extension.
    const Case cases[] = {
        {home.folder.getChildFile("elsewhere/Out.rcp"), "Out"},
        {home.presetFolder().getChildFile("Loud.RCP"), "Loud"},
        {home.presetFolder().getChildFile("Group/Inner.rcp"), "Inner"},
    };

    CorvathAudioProcessor processor;

    for (const auto& c : cases)
    {
        // Makes sure the parent folder exists so the save has somewhere to write; for the preset
        // folder itself it exists already.
        ASSERT_TRUE(c.file.getParentDirectory().createDirectory());
        answerSaveDialogWith(processor, c.file);
        processor.presetManager->savePresetInternal(nullptr, {});

        EXPECT_TRUE(c.file.existsAsFile()) << c.name;
        EXPECT_EQ(currentPreset(processor), c.name);
        EXPECT_EQ(contentOf(c.file), stateOf(processor)) << c.name;
    }
}

TEST_F(Presets, TheExcludedListenerIsNotToldAndOthersAre)
{
    CorvathAudioProcessor processor;
    setPresetProperties(processor, "Before", true);
    PropertyCounter excluded, other;
    processor.parameterTree->state.addListener(&excluded);
    processor.parameterTree->state.addListener(&other);

    // Only excluded is passed to be left out; other sees both preset properties change, which
    // gives its count of 2.
    processor.presetManager->savePresetInternal(&excluded, home.presetFolder().getChildFile("Quiet.rcp"));

    EXPECT_EQ(excluded.changes, 0);
    EXPECT_EQ(other.changes, 2);
    processor.parameterTree->state.removeListener(&excluded);
    processor.parameterTree->state.removeListener(&other);
}

TEST_F(Presets, AFailedSaveToAFolderKeepsEverythingAsItWas)
{
    CorvathAudioProcessor processor;
    const auto folder = home.presetFolder().getChildFile("Taken.rcp");
    // Creating a file inside Taken.rcp makes Taken.rcp a folder with content, so the target name
    // cannot be written as a file.
    ASSERT_TRUE(folder.getChildFile("inside.txt").create());

    setPresetProperties(processor, "Before", true);
    processor.presetManager->savePresetInternal(nullptr, folder);

    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(currentPreset(processor), "Before");
    EXPECT_EQ(modifiedMark(processor), juce::var(true));
    EXPECT_EQ(entriesOf(home.presetFolder()),
              juce::StringArray("Default.rcp", "Taken.rcp", "Taken.rcp/inside.txt"));

    // Properties that did not exist before a failed save do not exist after it.
    processor.parameterTree->state.removeProperty("Current_Selected_Preset", nullptr);
    processor.parameterTree->state.removeProperty("Preset_Has_Been_Modified", nullptr);
    processor.presetManager->savePresetInternal(nullptr, folder);
    EXPECT_FALSE(processor.parameterTree->state.hasProperty("Current_Selected_Preset"));
    EXPECT_FALSE(processor.parameterTree->state.hasProperty("Preset_Has_Been_Modified"));
}

TEST_F(Presets, AWriteThatFailsHalfwayKeepsTheOldPresetIntact)
{
    CorvathAudioProcessor processor;
    const auto target = home.presetFolder().getChildFile("Keep.rcp");
    const juce::String oldContent("the user's old preset");
    ASSERT_TRUE(target.replaceWithText(oldContent));
    setPresetProperties(processor, "Before", true);
    // The state must be well over the 100-byte cap set below, so the write is surely cut off part
    // way.
    ASSERT_GT(stateOf(processor).getSize(), 200u);

    // Let no file of this process grow beyond 100 bytes, so that the preset write runs out of
    // room part way through; the limit is lifted again right after.
    rlimit previousLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    // With SIGXFSZ ignored, a write past the cap fails with an error instead of ending the test
    // process; the previous handler is kept to be put back.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit smallLimit = previousLimit;
    // Only the soft limit is lowered, so the process may raise it back to the previous value
    // afterwards without privileges.
    smallLimit.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &smallLimit), 0);

    processor.presetManager->savePresetInternal(nullptr, target);

    // Restored before any expectation, so the rest of this test and later tests write with the
    // usual limit.
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    // The old bytes survive and no extra entry remains, so the save must write elsewhere first and
    // only then replace the target, removing its own partial file on failure.
    EXPECT_EQ(target.loadFileAsString(), oldContent);
    EXPECT_EQ(currentPreset(processor), "Before");
    EXPECT_EQ(modifiedMark(processor), juce::var(true));
    EXPECT_EQ(entriesOf(home.presetFolder()), juce::StringArray("Default.rcp", "Keep.rcp"))
        << "no temporary file left";

    // With room again the same save succeeds.
    processor.presetManager->savePresetInternal(nullptr, target);
    EXPECT_EQ(contentOf(target), stateOf(processor));
    EXPECT_EQ(currentPreset(processor), "Keep");
}

TEST_F(Presets, TheSaveDialogAndTheOverwriteQuestionShowWhatTheyShould)
{
    CorvathAudioProcessor processor;
    std::vector<PresetDialogs::FileDialog> dialogs;
    std::vector<PresetDialogs::Question> questions;
    processor.presetManager->chooseSaveFile = [&](const PresetDialogs::FileDialog& dialog)
    {
        dialogs.push_back(dialog);
        // A name without extension which, once ".rcp" is added, is the existing Default.rcp, so
        // the overwrite question must follow.
        return home.presetFolder().getChildFile("Default");
    };
    processor.presetManager->confirmOverwrite = [&](const PresetDialogs::Question& question)
    {
        questions.push_back(question);
        // Refusing ends the save; this test only checks what the dialog and the question showed.
        return false;
    };

    processor.presetManager->savePresetInternal(nullptr, {});

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Choose output file location...");
    EXPECT_EQ(dialogs[0].initialFileOrFolder, home.presetFolder().getChildFile("New Preset.rcp"));
    EXPECT_EQ(dialogs[0].filePatterns, "*.rcp");
    // Save mode, files only, with the dialog's own overwrite warning turned on.
    EXPECT_EQ(dialogs[0].flags, juce::FileBrowserComponent::saveMode |
                                    juce::FileBrowserComponent::canSelectFiles |
                                    juce::FileBrowserComponent::warnAboutOverwriting);

    const auto completed = home.presetFolder().getChildFile("Default.rcp");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "File already exists");
    // The message names the completed file by its full path.
    EXPECT_EQ(questions[0].message, "There's already a file called: " + completed.getFullPathName() +
                                        "\n\nAre you sure you want to overwrite it?");
    EXPECT_EQ(questions[0].confirmText, "Overwrite");
    EXPECT_EQ(questions[0].cancelText, "Cancel");
}

TEST_F(Presets, ANameTypedWithoutTheExtensionGetsIt)
{
    CorvathAudioProcessor processor;
    int questionsAsked = 0;
    // Read by reference when the question is asked, so setting it to true later changes the
    // answer.
    bool confirm = false;
    juce::String asked;
    processor.presetManager->confirmOverwrite = [&](const PresetDialogs::Question& question)
    {
        ++questionsAsked;
        asked = question.message;
        return confirm;
    };

    // A new name: saved with the extension, no question.
    answerSaveDialogWith(processor, home.presetFolder().getChildFile("Crunch"));
    set(processor, "knob3", 4.0f);
    letTreeCatchUp();
    processor.presetManager->savePresetInternal(nullptr, {});

    EXPECT_EQ(questionsAsked, 0);
    EXPECT_EQ(entriesOf(home.presetFolder()), juce::StringArray("Crunch.rcp", "Default.rcp"));
    EXPECT_EQ(currentPreset(processor), "Crunch");
    EXPECT_EQ(contentOf(home.presetFolder().getChildFile("Crunch.rcp")), stateOf(processor));

    // The completed name exists: asked about it; a refusal saves nothing and changes nothing.
    const auto before = contentOf(home.presetFolder().getChildFile("Crunch.rcp"));
    set(processor, "knob3", 8.0f);
    letTreeCatchUp();
    setPresetProperties(processor, "Other", true);
    processor.presetManager->savePresetInternal(nullptr, {});

    // This time Crunch.rcp exists, so one question is asked; the refusal leaves the file's bytes,
    // the properties and the folder as they were.
    EXPECT_EQ(questionsAsked, 1);
    EXPECT_EQ(asked,
              PresetDialogs::overwriteQuestion(home.presetFolder().getChildFile("Crunch.rcp")).message);
    EXPECT_EQ(contentOf(home.presetFolder().getChildFile("Crunch.rcp")), before);
    EXPECT_EQ(currentPreset(processor), "Other");
    EXPECT_EQ(modifiedMark(processor), juce::var(true));
    EXPECT_EQ(entriesOf(home.presetFolder()), juce::StringArray("Crunch.rcp", "Default.rcp"));

    // Confirmed: replaced.
    confirm = true;
    processor.presetManager->savePresetInternal(nullptr, {});

    EXPECT_EQ(questionsAsked, 2);
    EXPECT_EQ(currentPreset(processor), "Crunch");
    EXPECT_EQ(contentOf(home.presetFolder().getChildFile("Crunch.rcp")), stateOf(processor));

    // A name that has the extension, in any case, is taken as it is; the dialog asked about it.
    answerSaveDialogWith(processor, home.presetFolder().getChildFile("Crunch.RCP"));
    processor.presetManager->savePresetInternal(nullptr, {});
    EXPECT_EQ(questionsAsked, 2);
    EXPECT_EQ(currentPreset(processor), "Crunch");
}

TEST_F(Presets, ASaveLeavesNoOtherFileAndItsTemporaryNameIsNoPreset)
{
    CorvathAudioProcessor processor;
    const auto target = home.presetFolder().getChildFile("Keep.rcp");
    // The temporary name is in the target's folder, hidden with a leading dot and without the
    // preset extension, so it never counts as a preset; a second call gives another name.
    const auto temporary = PresetFileAccess::temporaryFileFor(target);

    EXPECT_EQ(temporary.getParentDirectory(), target.getParentDirectory());
    EXPECT_TRUE(temporary.getFileName().startsWithChar('.'));
    EXPECT_FALSE(temporary.hasFileExtension(".rcp"));
    EXPECT_NE(temporary, PresetFileAccess::temporaryFileFor(target)) << "two saves never share one";

    processor.presetManager->savePresetInternal(nullptr, target);
    // After a successful save only the target remains beside the default preset.
    EXPECT_EQ(entriesOf(home.presetFolder()), juce::StringArray("Default.rcp", "Keep.rcp"));
}
