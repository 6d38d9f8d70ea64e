#pragma once

#include "PictureSizes.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

/** The one setting that the plug-in keeps outside the host's project: the window scale, the
    editor's width over the design width, in a small XML properties file shared by every instance
    on the machine (the all-users file, or the user's file when the all-users one cannot be
    written). Message thread only. */
namespace WindowScaleSettings
{
/** The design space, in which the editor lays out its children: the background picture's size. */
inline constexpr int designWidth = PictureSizes::background_png.width;
inline constexpr int designHeight = PictureSizes::background_png.height;
inline constexpr double minimumScale = 0.5;
inline constexpr double maximumScale = 1.5;
inline constexpr const char* sizeRatioKey = "sizeRatio";

/** The storage options of the settings files: "Tessaryl.settings", all users, XML, saved 3 s
    after the last change. */
juce::PropertiesFile::Options storageOptions();

/** Puts both settings files (all users and user) into this folder instead of the framework's
    fixed locations, for editors built from now on. Tests use it so that nothing outside their
    temporary folders is written; an empty File (the default) restores the framework's paths. */
void setFolderOverride(const juce::File& folder);
juce::File getFolderOverride();

/** The stored ratio, as it stands in the settings file; 1.0 when the key is missing or there is
    no settings file. */
double readSizeRatio(juce::ApplicationProperties& properties);

/** Stores the scale, widened to double, under "sizeRatio", as text that reads back as exactly
    that double; nothing when there is no settings file. The framework saves the file itself,
    3 s after the last change or when it closes. */
void storeSizeRatio(juce::ApplicationProperties& properties, float scale);

/** A stored ratio made safe to open a window with: a value that is not finite gives 1.0, and any
    other is kept within 0.5 ... 1.5, the window's own limits. Only a file edited by hand holds
    such values, but the window must still open at a usable size. */
double usableSizeRatio(double storedRatio) noexcept;

/** The size (width, height) at which a window opens for a ratio: the design size times the
    usable ratio, each rounded to the nearest pixel. */
juce::Point<int> initialSize(double storedRatio) noexcept;
} // namespace WindowScaleSettings
