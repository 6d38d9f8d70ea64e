/*
 * Draws the pop-up menus of the editor's drop-down boxes on a flat fill, with square corners
 * unless cornerSize is set, and makes the boxes themselves transparent through their colours. Both
 * drawing methods read colours through findColour, so the defaults set in the constructor apply
 * unless a component sets its own.
 */
#include "PresetLookAndFeel.h"

namespace
{
/** A rounded fill; square corners are filled as a plain rectangle, because the path renderer
    leaves the last column of a path ending at the clip edge slightly translucent. */
void fillWithCorners(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    if (cornerSize > 0.0f)
        g.fillRoundedRectangle(area, cornerSize);
    else
        g.fillRect(area);
}
} // namespace

PresetLookAndFeel::PresetLookAndFeel()
{
    // A fully transparent outline and background leave the box itself undrawn, so the picture
    // behind it shows through.
    setColour(juce::ComboBox::outlineColourId, juce::Colour(0x00000000));
    setColour(juce::ComboBox::backgroundColourId, juce::Colour(0x00000000));
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xff3e4042));
}

PresetLookAndFeel::~PresetLookAndFeel() = default;

void PresetLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.setColour(findColour(juce::PopupMenu::backgroundColourId));
    fillWithCorners(g, juce::Rectangle<int>(0, 0, width, height).toFloat(), cornerSize);
}

void PresetLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                          bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                          bool hasSubMenu, const juce::String& text,
                                          const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                          const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced(5, 0);
        // Centres a 1-pixel line vertically: for a 9-pixel row, roundToInt(4.5 - 0.5) removes the
        // top 4 pixels and the next one is filled.
        r.removeFromTop(juce::roundToInt(static_cast<float>(r.getHeight()) * 0.5f - 0.5f));

        g.setColour(findColour(juce::PopupMenu::textColourId).withAlpha(static_cast<juce::uint8>(0x4c)));
        fillWithCorners(g, r.removeFromTop(1).toFloat(), cornerSize);
        return;
    }

    const auto itemTextColour =
        textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);

    auto r = area.reduced(1);

    // Only an active item gets the highlight fill; an inactive one is drawn in its text colour at
    // half alpha.
    if (isHighlighted && isActive)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        fillWithCorners(g, r.toFloat(), cornerSize);
        g.setColour(findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour(itemTextColour.withMultipliedAlpha(isActive ? 1.0f : 0.5f));
    }

    r.reduce(juce::jmin(5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // Caps the font so the text fits the row: a 26-pixel row after the insets caps it at 20
    // pixels.
    const auto maxFontHeight = static_cast<float>(r.getHeight()) / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);

    g.setFont(font);

    // The icon column is taken from the left whether or not there is an icon or tick, so the texts
    // of all items line up.
    const auto iconArea = r.removeFromLeft(juce::roundToInt(maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea,
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
        r.removeFromLeft(juce::roundToInt(maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea.reduced(iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // The chevron's size follows the menu font's ascent, not the capped font, and its width is
        // taken from the right before the text is drawn.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = static_cast<float>(r.removeFromRight(static_cast<int>(arrowH)).getX());
        const auto halfH = static_cast<float>(r.getCentreY());

        juce::Path chevron;
        chevron.startNewSubPath(x, halfH - arrowH * 0.5f);
        chevron.lineTo(x + arrowH * 0.6f, halfH);
        chevron.lineTo(x, halfH + arrowH * 0.5f);

        g.strokePath(chevron, juce::PathStrokeType(2.0f));
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight(shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        // The shortcut is drawn into the same area as the item text, right-justified and at three
        // quarters of the item font's height.
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
