#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the editor's drop-down boxes: the boxes themselves draw no fill and no outline,
    so the background picture shows through, and their pop-up menus are drawn on a flat dark
    grey with square highlight and separator fills. */
class PresetLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PresetLookAndFeel();
    ~PresetLookAndFeel() override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;

    /** Corner size of the menu background, highlight and separator fills. */
    float cornerSize = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetLookAndFeel)
};
