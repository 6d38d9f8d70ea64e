#pragma once

#include <juce_core/juce_core.h>

/** Reading and writing preset files that come from, and go to, a folder the user shares with
    other people and programs: whatever sits there (a FIFO, a device, a huge file, a link into the
    whole file system) must not hang, stall or fool the plug-in. */
namespace PresetFileAccess
{
/** Larger than any state this plug-in writes can be (a few kilobytes), by far. */
inline constexpr juce::int64 maxPresetBytes = 1 << 20;

/** What a path names, following symbolic links. */
enum class Kind
{
    missing, // nothing there, or a link whose target is gone
    regularFile,
    folder,
    other // a FIFO, a socket, a device
};

Kind kindOf(const juce::File& file);

/** The path with every symbolic link resolved, so that two ways to one folder give one text.
    Falls back to the path as given when it cannot be resolved. */
juce::String realPathOf(const juce::File& file);

/** Reads a whole preset file, refusing without blocking anything that is not a regular file (or
    a link to one) and anything larger than maxPresetBytes before reading it. */
bool readPresetBytes(const juce::File& file, juce::MemoryBlock& bytes);

/** The name under which a save writes before it moves the file into place: hidden, unique, and
    without the preset extension, so that a save cut short leaves nothing the menu lists. */
juce::File temporaryFileFor(const juce::File& target);

/** Replaces the target's content with the bytes: writes a temporary file beside it, makes it
    durable on the disk, then renames it over the target. An existing target is never lost or
    half-written; on failure nothing is left behind. */
bool replaceFileContent(const juce::File& target, const juce::MemoryBlock& bytes);
} // namespace PresetFileAccess
