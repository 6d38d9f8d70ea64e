#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dialogs of the preset code, each described by a plain value (what it shows and allows)
    and shown by one function. Tests replace the showing and check the values. */
namespace PresetDialogs
{
/** A modal file dialog: the platform's native one, shown without a parent or a preview. */
struct FileDialog
{
    juce::String title;
    juce::File initialFileOrFolder;
    juce::String filePatterns;
    int flags = 0;
};

/** A modal question with a confirming and a cancelling button. */
struct Question
{
    juce::String title;
    juce::String message;
    juce::String confirmText;
    juce::String cancelText;
};

/** Where to save a new preset, starting at the proposed file. */
FileDialog saveDialog(const juce::File& proposedFile, const juce::String& presetExtension);

/** Which preset to load instead of one that has gone, starting in the preset folder. */
FileDialog openDialog(const juce::File& presetFolder, const juce::String& presetExtension);

/** Whether to replace an existing file that the save dialog did not ask about. */
Question overwriteQuestion(const juce::File& existingFile);

/** Shows the dialog; the chosen file, or an empty File when the user cancels. */
juce::File show(const FileDialog& dialog);

/** Asks the question; true when the user confirms. */
bool ask(const Question& question);
} // namespace PresetDialogs
