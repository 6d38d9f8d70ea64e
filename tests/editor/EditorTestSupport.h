#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PresetBox.h"
#include "WindowScaleSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>

namespace juce
{
/** Lets test failures print texts. */
inline void PrintTo(const String& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const Rectangle<int>& r, std::ostream* out)
{
    *out << r.toString().toStdString();
}
} // namespace juce

namespace EditorTest
{
/** Delivers the message thread's pending messages and timers for a while. */
inline void pump(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

/** A HOME and a settings folder of its own for one test, so that every processor and editor
    starts as on a machine that has never run the plug-in. */
class FreshMachine
{
public:
    FreshMachine()
        : previousHome(juce::SystemStats::getEnvironmentVariable("HOME", {})),
          previousSettingsFolder(WindowScaleSettings::getFolderOverride()),
          home(juce::File(previousHome).getNonexistentChildFile("home", {}, false)),
          settingsFolder(home.getChildFile("settings"))
    {
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        WindowScaleSettings::setFolderOverride(settingsFolder);
    }

    ~FreshMachine()
    {
        WindowScaleSettings::setFolderOverride(previousSettingsFolder);
        setenv("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File settingsFile() const { return settingsFolder.getChildFile("Tessaryl.settings"); }

    /** Writes a settings file whose "sizeRatio" holds the text as it stands. */
    void storeRatioText(const juce::String& text) const
    {
        settingsFolder.createDirectory();
        juce::XmlElement root("PROPERTIES");
        auto* value = root.createNewChildElement("VALUE");
        value->setAttribute("name", "sizeRatio");
        value->setAttribute("val", text);
        ASSERT_TRUE(root.writeTo(settingsFile()));
    }

    /** The text of "sizeRatio" in the settings file on disk; nothing when the file or the key is
        missing or the file is not the framework's XML form. */
    std::optional<juce::String> storedRatioText() const
    {
        const auto xml = juce::parseXMLIfTagMatches(settingsFile(), "PROPERTIES");

        if (xml == nullptr)
            return std::nullopt;

        for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
            if (value->getStringAttribute("name") == "sizeRatio")
                return value->getStringAttribute("val");

        return std::nullopt;
    }

    const juce::String previousHome;
    const juce::File previousSettingsFolder;
    const juce::File home;
    const juce::File settingsFolder;
};

/** The editor's direct child with this component name. */
inline juce::Component* childNamed(juce::Component& editor, const juce::String& name)
{
    for (auto* child : editor.getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

/** The editor's n-th direct child of type T, in stacking order (bottom first). */
template <typename T>
T* childOfType(juce::Component& editor, int n = 0)
{
    for (auto* child : editor.getChildren())
        if (auto* typed = dynamic_cast<T*>(child))
            if (n-- == 0)
                return typed;

    return nullptr;
}

/** The oversampling box: the one combo box that is not the preset box. */
inline juce::ComboBox* oversamplingBoxOf(juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*>(child);
            box != nullptr && dynamic_cast<PresetBox*>(box) == nullptr)
            return box;

    return nullptr;
}

/** The editor's direct child that receives the mouse at a point given in design pixels. */
inline juce::Component* childReceivingMouseAt(juce::Component& editor, float designX, float designY)
{
    const float scale = static_cast<float>(editor.getWidth()) / 900.0f;
    auto* hit = editor.getComponentAt(juce::Point<float>(designX, designY) * scale);

    while (hit != nullptr && hit->getParentComponent() != &editor)
        hit = hit->getParentComponent();

    return hit;
}

/** A processor on a machine of its own, and editors opened on it as the host opens them. */
class EditorFixture : public ::testing::Test
{
protected:
    std::unique_ptr<CorvathAudioProcessorEditor> openEditor()
    {
        auto editor = std::make_unique<CorvathAudioProcessorEditor>(processor);
        editor->setVisible(true);
        return editor;
    }

    juce::RangedAudioParameter& parameter(const char* id)
    {
        return *processor.parameterTree->getParameter(id);
    }

    float raw(const char* id) const { return processor.parameterTree->getRawParameterValue(id)->load(); }

    void setParameter(const char* id, float value)
    {
        auto& p = parameter(id);
        p.setValueNotifyingHost(p.convertTo0to1(value));
    }

    FreshMachine machine;
    CorvathAudioProcessor processor;
};
} // namespace EditorTest
