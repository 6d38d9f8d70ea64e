#include "WindowScaleSettings.h"

#include <charconv>
#include <cmath>

namespace WindowScaleSettings
{
namespace
{
juce::File& folderOverride()
{
    static juce::File folder;
    return folder;
}

/** The shortest decimal text that reads back as exactly this double. The framework's own
    conversion keeps only 16 significant digits, which would not give back the scale that was
    stored (1000 / 900 in single precision would read back as another number). */
juce::String exactText(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return juce::String(text, static_cast<size_t>(result.ptr - text));
}
} // namespace

juce::PropertiesFile::Options storageOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tessaryl";
    options.filenameSuffix = "settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    // The framework resolves an absolute folder name as it stands, for the all-users file and
    // the user's file alike.
    if (folderOverride() != juce::File())
        options.folderName = folderOverride().getFullPathName();

    return options;
}

void setFolderOverride(const juce::File& folder)
{
    folderOverride() = folder;
}

juce::File getFolderOverride()
{
    return folderOverride();
}

double readSizeRatio(juce::ApplicationProperties& properties)
{
    if (auto* settings = properties.getCommonSettings(true))
        return settings->getDoubleValue(sizeRatioKey, 1.0);

    return 1.0;
}

void storeSizeRatio(juce::ApplicationProperties& properties, float scale)
{
    if (auto* settings = properties.getCommonSettings(true))
        settings->setValue(sizeRatioKey, exactText(static_cast<double>(scale)));
}

double usableSizeRatio(double storedRatio) noexcept
{
    if (!std::isfinite(storedRatio))
        return 1.0;

    return juce::jlimit(minimumScale, maximumScale, storedRatio);
}

juce::Point<int> initialSize(double storedRatio) noexcept
{
    const double ratio = usableSizeRatio(storedRatio);
    return {juce::roundToInt(designWidth * ratio), juce::roundToInt(designHeight * ratio)};
}
} // namespace WindowScaleSettings
