// The window scale in the settings file: its options, its form on disk, what every resize
// stores, when it reaches the disk, and the size at which the next window opens, stored values
// outside the window's limits included.

#include "EditorTestSupport.h"

#include <chrono>
#include <cmath>
#include <limits>

using namespace EditorTest;

class WindowScaleTest : public EditorFixture
{
protected:
    juce::Rectangle<int> sizeOfNewEditor()
    {
        auto editor = openEditor();
        return editor->getLocalBounds();
    }
};

TEST_F(WindowScaleTest, OptionsNameTheAllUsersXmlFileSavedThreeSecondsAfterAChange)
{
    const auto overridden = WindowScaleSettings::getFolderOverride();
    WindowScaleSettings::setFolderOverride({});
    const auto options = WindowScaleSettings::storageOptions();
    WindowScaleSettings::setFolderOverride(overridden);

    EXPECT_EQ(juce::String("Tessaryl"), options.applicationName);
    EXPECT_EQ(juce::String("settings"), options.filenameSuffix);
    EXPECT_TRUE(options.folderName.isEmpty());
    EXPECT_EQ(juce::String("Application Support"), options.osxLibrarySubFolder);
    EXPECT_TRUE(options.commonToAllUsers);
    EXPECT_FALSE(options.ignoreCaseOfKeyNames);
    EXPECT_FALSE(options.doNotSave);
    EXPECT_EQ(3000, options.millisecondsBeforeSaving);
    EXPECT_EQ(juce::PropertiesFile::storeAsXML, options.storageFormat);
    EXPECT_EQ(nullptr, options.processLock);

    // Only the path is computed here; nothing outside the test's folders is touched.
    EXPECT_EQ(juce::String("Tessaryl.settings"), options.getDefaultFile().getFileName());

    // The seam moves the file, and nothing else.
    const auto moved = WindowScaleSettings::storageOptions();
    EXPECT_EQ(machine.settingsFile(), moved.getDefaultFile());
    EXPECT_EQ(options.commonToAllUsers, moved.commonToAllUsers);
    EXPECT_EQ(options.millisecondsBeforeSaving, moved.millisecondsBeforeSaving);
}

TEST_F(WindowScaleTest, FirstOpeningWithoutSettingsOpensAtDesignSizeAndStoresOneByTheClose)
{
    ASSERT_FALSE(machine.settingsFile().exists());

    auto editor = openEditor();
    EXPECT_EQ(juce::Rectangle<int>(900, 388), editor->getLocalBounds());

    // Finding out whether the all-users file is writable writes it at once; the value follows
    // with the delayed save.
    EXPECT_TRUE(machine.settingsFile().existsAsFile());
    EXPECT_FALSE(machine.storedRatioText().has_value());

    editor.reset();

    ASSERT_TRUE(machine.storedRatioText().has_value());
    EXPECT_EQ(1.0, machine.storedRatioText()->getDoubleValue());

    // The framework's XML form: one VALUE element with the key and the value.
    const auto xml = juce::parseXML(machine.settingsFile());
    ASSERT_NE(nullptr, xml);
    EXPECT_TRUE(xml->hasTagName("PROPERTIES"));
    EXPECT_EQ(1, xml->getNumChildElements());
    EXPECT_EQ(juce::String("sizeRatio"), xml->getChildElement(0)->getStringAttribute("name"));
}

TEST_F(WindowScaleTest, EveryResizeStoresTheSinglePrecisionScale)
{
    struct Case
    {
        int width;
        double stored;
    };

    // 1000 / 900 in single precision, widened: not 1.1111111111111112.
    const Case cases[] = {{1000, 1.1111111640930176}, {450, 0.5}, {675, 0.75}, {900, 1.0}, {1350, 1.5}};

    for (const auto& c : cases)
    {
        {
            auto editor = openEditor();
            editor->setSize(c.width, juce::roundToInt(c.width * 388.0 / 900.0));
        }

        ASSERT_TRUE(machine.storedRatioText().has_value()) << c.width;
        EXPECT_EQ(c.stored, machine.storedRatioText()->getDoubleValue()) << c.width;
    }

    // The text in the file is the shortest that reads back as that double.
    EXPECT_EQ(juce::String("1.5"), machine.storedRatioText().value_or("(none)"));

    EXPECT_EQ(static_cast<double>(1000.0f / 900.0f), 1.1111111640930176);
}

TEST_F(WindowScaleTest, OpensAtTheStoredScale)
{
    struct Case
    {
        const char* stored;
        juce::Rectangle<int> size;
    };

    const Case cases[] = {{"1.2", {1080, 466}},
                          {"0.5", {450, 194}},
                          {"1.5", {1350, 582}},
                          {"0.8", {720, 310}},
                          {"1", {900, 388}}};

    for (const auto& c : cases)
    {
        machine.storeRatioText(c.stored);
        EXPECT_EQ(c.size, sizeOfNewEditor()) << c.stored;
    }
}

TEST_F(WindowScaleTest, AWindowClosedAt1100PixelsReopensAt1100AndLeavesTheValueAsItWas)
{
    {
        auto editor = openEditor();
        editor->setSize(1100, 474);
    }

    const auto stored = machine.storedRatioText();
    ASSERT_TRUE(stored.has_value());

    // Reopening stores the same text again, which is no change.
    EXPECT_EQ(juce::Rectangle<int>(1100, 474), sizeOfNewEditor());
    EXPECT_EQ(stored, machine.storedRatioText());
}

TEST_F(WindowScaleTest, ANewScaleReachesTheDiskThreeSecondsAfterTheResizeOrAtTheClose)
{
    machine.storeRatioText("1");

    {
        // Closed well within the 3 s: the destructor saves.
        auto editor = openEditor();
        editor->setSize(1000, 431);
        EXPECT_EQ(juce::String("1"), machine.storedRatioText().value_or("(none)"));
    }

    EXPECT_EQ(juce::String("1.1111111640930176"), machine.storedRatioText().value_or("(none)"));

    // Left open: the framework's timer saves some seconds after the change. Its timer may fire a
    // few hundred milliseconds early, so only what is certain is checked: nothing at once, nothing
    // while less than two seconds have passed, and the new value within ten.
    auto editor = openEditor();
    const auto resizedAt = std::chrono::steady_clock::now();
    editor->setSize(1350, 582);
    EXPECT_NE(juce::String("1.5"), machine.storedRatioText().value_or("(none)"));

    pump(500);
    const auto storedSoon = machine.storedRatioText();
    const std::chrono::duration<double> sinceResize = std::chrono::steady_clock::now() - resizedAt;

    if (sinceResize.count() < 2.0)
    {
        EXPECT_NE(juce::String("1.5"), storedSoon.value_or("(none)"))
            << "after " << sinceResize.count() << " s";
    }

    while (machine.storedRatioText() != juce::String("1.5") &&
           std::chrono::steady_clock::now() - resizedAt < std::chrono::seconds(10))
        pump(100);

    EXPECT_EQ(juce::String("1.5"), machine.storedRatioText().value_or("(none)"));
}

TEST_F(WindowScaleTest, StoredValuesOutsideTheLimitsOpenAWindowWithinThem)
{
    struct Case
    {
        const char* stored;
        juce::Rectangle<int> size;
    };

    // Values below 0.5 open at the smallest size, above 1.5 at the largest; text that is not a
    // number reads as 0; values that are not finite open at the design size.
    const Case cases[] = {
        {"0", {450, 194}},   {"-3", {450, 194}},    {"0.49", {450, 194}},   {"not a number", {450, 194}},
        {"", {450, 194}},    {"1.51", {1350, 582}}, {"1e300", {1350, 582}}, {"nan", {900, 388}},
        {"inf", {900, 388}}, {"-inf", {900, 388}},  {"1e999", {900, 388}},
    };

    for (const auto& c : cases)
    {
        machine.storeRatioText(c.stored);
        EXPECT_EQ(c.size, sizeOfNewEditor()) << '"' << c.stored << '"';

        // The window stored the scale it opened at, so the file is mended too.
        ASSERT_TRUE(machine.storedRatioText().has_value());
        EXPECT_EQ(c.size.getWidth() / 900.0, machine.storedRatioText()->getDoubleValue()) << c.stored;
    }

    EXPECT_EQ(1.0, WindowScaleSettings::usableSizeRatio(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(1.0, WindowScaleSettings::usableSizeRatio(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(0.5, WindowScaleSettings::usableSizeRatio(-std::numeric_limits<double>::max()));
    EXPECT_EQ(1.5, WindowScaleSettings::usableSizeRatio(std::numeric_limits<double>::max()));
}

TEST_F(WindowScaleTest, UnreadableSettingsFileOpensAtDesignSize)
{
    machine.settingsFolder.createDirectory();
    ASSERT_TRUE(machine.settingsFile().replaceWithText("<PROPERTIES><VALUE name="));
    EXPECT_EQ(juce::Rectangle<int>(900, 388), sizeOfNewEditor());
}
