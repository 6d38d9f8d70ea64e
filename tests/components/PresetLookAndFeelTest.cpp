// The menu look: a flat dark grey background, a 1-pixel separator line and a square highlight,
// and drop-down boxes without fill or outline.

#include "ComponentTestSupport.h"
#include "PresetLookAndFeel.h"

namespace
{
using ComponentTest::blankImage;

/** Straight (not premultiplied) colour of one pixel. */
juce::Colour colourAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y);
}

/** Colours equal up to the rounding of premultiplied storage. */
bool nearlySame(juce::Colour a, juce::Colour b)
{
    const auto close = [](int p, int q) { return std::abs(p - q) <= 2; };
    return a.getAlpha() == b.getAlpha() && close(a.getRed(), b.getRed()) &&
           close(a.getGreen(), b.getGreen()) && close(a.getBlue(), b.getBlue());
}

void drawItem(PresetLookAndFeel& look, juce::Image& image, juce::Rectangle<int> area, bool separator,
              bool active, bool highlighted)
{
    juce::Graphics g(image);
    look.drawPopupMenuItem(g, area, separator, active, highlighted, false, false, {}, {}, nullptr, nullptr);
}
} // namespace

TEST(PresetLookAndFeel, BoxesAreTransparentAndMenuBackgroundIsFlatGrey)
{
    PresetLookAndFeel look;

    EXPECT_EQ(0x00000000u, look.findColour(juce::ComboBox::outlineColourId).getARGB());
    EXPECT_EQ(0x00000000u, look.findColour(juce::ComboBox::backgroundColourId).getARGB());
    EXPECT_EQ(0xff3e4042u, look.findColour(juce::PopupMenu::backgroundColourId).getARGB());

    auto image = blankImage(140, 90);
    {
        juce::Graphics g(image);
        look.drawPopupMenuBackground(g, 140, 90);
    }

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            EXPECT_EQ(0xff3e4042u, colourAt(image, x, y).getARGB()) << x << ", " << y;
}

TEST(PresetLookAndFeel, SeparatorIsOneLineHalfwayDownInsetFiveAtThirtyPercent)
{
    PresetLookAndFeel look;
    const auto lineColour =
        look.findColour(juce::PopupMenu::textColourId).withAlpha(static_cast<juce::uint8>(0x4c));

    // A 10-pixel item 20 pixels down the menu: its line is row 24 (4.5 rounds to 4).
    auto image = blankImage(60, 40);
    drawItem(look, image, {0, 20, 60, 10}, true, true, false);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const bool onLine = y == 24 && x >= 5 && x < 55;
            const auto c = colourAt(image, x, y);

            if (onLine)
                ASSERT_TRUE(nearlySame(lineColour, c)) << x << ", " << y << ": " << c.toDisplayString(true);
            else
                ASSERT_EQ(0, c.getAlpha()) << x << ", " << y;
        }
    }
}

TEST(PresetLookAndFeel, HighlightFillsActiveItemInsetOneWithSquareCorners)
{
    PresetLookAndFeel look;
    const auto highlight = look.findColour(juce::PopupMenu::highlightedBackgroundColourId);
    const juce::Rectangle<int> area(0, 0, 100, 24);

    auto image = blankImage(100, 24);
    drawItem(look, image, area, false, true, true);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto c = colourAt(image, x, y);

            if (area.reduced(1).contains(x, y))
                ASSERT_TRUE(nearlySame(highlight, c)) << x << ", " << y;
            else
                ASSERT_EQ(0, c.getAlpha()) << x << ", " << y;
        }
    }

    // An inactive item gets no fill, highlighted or not.
    auto inactive = blankImage(100, 24);
    drawItem(look, inactive, area, false, false, true);
    EXPECT_TRUE(ComponentTest::isTransparent(inactive, inactive.getBounds()));
}

TEST(PresetLookAndFeel, ComboBoxDrawsNoFillAndNoOutline)
{
    PresetLookAndFeel look;
    juce::ComboBox box;
    box.setLookAndFeel(&look);
    box.setBounds(0, 0, 160, 24);

    const auto image = ComponentTest::render(box);
    box.setLookAndFeel(nullptr);

    // The border, where an outline would be, and the empty left part of the box stay clear.
    EXPECT_TRUE(ComponentTest::isTransparent(image, {0, 0, 160, 1}));
    EXPECT_TRUE(ComponentTest::isTransparent(image, {0, 23, 160, 1}));
    EXPECT_TRUE(ComponentTest::isTransparent(image, {0, 0, 1, 24}));
    EXPECT_TRUE(ComponentTest::isTransparent(image, {0, 0, 100, 24}));
}
