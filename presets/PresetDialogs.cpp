/*
 * Describes the preset dialogs and shows them modally. saveDialog and openDialog each build a
 * FileDialog: a title, the starting file or folder, the pattern "*" plus the preset extension, and
 * browser flags. overwriteQuestion builds a Question. show runs a FileDialog through the
 * framework's FileChooser, and ask runs a Question as an OK/Cancel alert.
 */
#include "PresetDialogs.h"

namespace PresetDialogs
{
FileDialog saveDialog(const juce::File& proposedFile, const juce::String& presetExtension)
{
    return {"Choose output file location...", proposedFile, "*" + presetExtension,
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                juce::FileBrowserComponent::warnAboutOverwriting};
}

FileDialog openDialog(const juce::File& presetFolder, const juce::String& presetExtension)
{
    return {"Choose preset...", presetFolder, "*" + presetExtension,
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles};
}

Question overwriteQuestion(const juce::File& existingFile)
{
    // The framework's own wording for this question.
    return {"File already exists",
            "There's already a file called: " + existingFile.getFullPathName() +
                "\n\nAre you sure you want to overwrite it?",
            "Overwrite", "Cancel"};
}

juce::File show(const FileDialog& dialog)
{
    // The true argument asks for the platform's native dialog, and the false keeps file packages
    // from being browsed as folders.
    juce::FileChooser chooser(dialog.title, dialog.initialFileOrFolder, dialog.filePatterns, true, false,
                              nullptr);

    if (chooser.showDialog(dialog.flags, nullptr))
        return chooser.getResult();

    // A cancelled dialog gives an empty File, which callers take as the user cancelling.
    return {};
}

bool ask(const Question& question)
{
    // Returns true only when the user presses the button showing confirmText.
    return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, question.title,
                                              question.message, question.confirmText, question.cancelText,
                                              nullptr, nullptr);
}
} // namespace PresetDialogs
