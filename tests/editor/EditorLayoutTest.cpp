// The editor's children, their stacking, their design bounds under the window's scale, the size
// rules, the resize corner and the painted background.

#include "EditorLayout.h"
#include "EditorTestSupport.h"
#include "FilmStripComponent.h"
#include "ImageButtons.h"
#include "PictureNames.h"

#include <vector>

using namespace EditorTest;

namespace
{
struct ExpectedChild
{
    const char* what;
    juce::Rectangle<int> designBounds;
};

juce::Rectangle<int> rectangle(const EditorLayout::Bounds& b)
{
    return {b.x, b.y, b.width, b.height};
}

/** Every child but the resize corner, bottom first, with its bounds from the layout table. */
const std::vector<ExpectedChild> expectedChildren = {
    {"Knob1", rectangle(EditorLayout::slider1)},
    {"Knob2", rectangle(EditorLayout::slider2)},
    {"Knob3", rectangle(EditorLayout::slider3)},
    {"Knob4", rectangle(EditorLayout::slider4)},
    {"Knob5", rectangle(EditorLayout::slider5)},
    {"Knob6", rectangle(EditorLayout::slider6)},
    {"Knob7", rectangle(EditorLayout::slider7)},
    {"Knob8", rectangle(EditorLayout::slider8)},
    {"Knob9", rectangle(EditorLayout::slider9)},
    {"left needle", rectangle(EditorLayout::leftNeedle)},
    {"right needle", rectangle(EditorLayout::rightNeedle)},
    {"preset box", rectangle(EditorLayout::presetBox)},
    {"Save Button", rectangle(EditorLayout::saveButton)},
    {"Delete Button", rectangle(EditorLayout::deleteButton)},
    {"Previous Preset Button", rectangle(EditorLayout::previousButton)},
    {"Next Preset Button", rectangle(EditorLayout::nextButton)},
    {"AutoGain Button", rectangle(EditorLayout::autoGainButton)},
    {"sideChain Button", rectangle(EditorLayout::sideChainButton)},
    {"transX Button", rectangle(EditorLayout::transXButton)},
    {"oversampling box", rectangle(EditorLayout::oversamplingBox)},
};

/** The child that a row of the table above names, found by name or, for the unnamed ones, by
    type and position. */
juce::Component* childFor(juce::Component& editor, const juce::String& what)
{
    if (what == "left needle")
        return childOfType<FilmStripComponent>(editor, 0);
    if (what == "right needle")
        return childOfType<FilmStripComponent>(editor, 1);
    if (what == "preset box")
        return childOfType<PresetBox>(editor);
    if (what == "oversampling box")
        return oversamplingBoxOf(editor);

    return childNamed(editor, what);
}

juce::String nameOfChildAt(juce::Component& editor, float designX, float designY)
{
    auto* hit = childReceivingMouseAt(editor, designX, designY);

    if (hit == nullptr)
        return "(nothing)";

    for (const auto& expected : expectedChildren)
        if (childFor(editor, expected.what) == hit)
            return expected.what;

    return "(other: " + hit->getName() + ")";
}
} // namespace

class EditorLayoutTest : public EditorFixture
{
};

TEST_F(EditorLayoutTest, ChildrenStackInTheOrderTheyWereAddedWithTheResizeCornerOnTop)
{
    auto editor = openEditor();
    const auto& children = editor->getChildren();

    ASSERT_EQ(expectedChildren.size() + 1, static_cast<size_t>(children.size()));

    for (size_t i = 0; i < expectedChildren.size(); ++i)
    {
        SCOPED_TRACE(expectedChildren[i].what);
        auto* child = childFor(*editor, expectedChildren[i].what);
        ASSERT_NE(nullptr, child);
        EXPECT_EQ(child, children[static_cast<int>(i)]);
        EXPECT_TRUE(child->isVisible());
    }

    // The classes behind the names, and the empty names of the two boxes and the needles.
    for (int i = 1; i <= 9; ++i)
        EXPECT_NE(nullptr, dynamic_cast<juce::Slider*>(childNamed(*editor, "Knob" + juce::String(i))));

    for (const char* name : {"Save Button", "Delete Button", "Previous Preset Button", "Next Preset Button"})
        EXPECT_NE(nullptr, dynamic_cast<RetroCircuitSimpleButton*>(childNamed(*editor, name))) << name;

    for (const char* name : {"AutoGain Button", "sideChain Button", "transX Button"})
        EXPECT_NE(nullptr, dynamic_cast<Retrotogglebutton*>(childNamed(*editor, name))) << name;

    for (const char* what : {"left needle", "right needle", "preset box", "oversampling box"})
        EXPECT_TRUE(childFor(*editor, what)->getName().isEmpty()) << what;

    auto* corner = dynamic_cast<juce::ResizableCornerComponent*>(children.getLast());
    ASSERT_NE(nullptr, corner);
    EXPECT_TRUE(corner->isAlwaysOnTop());
    EXPECT_TRUE(corner->isVisible());
}

TEST_F(EditorLayoutTest, EveryChildKeepsItsDesignBoundsUnderTheWindowScale)
{
    auto editor = openEditor();

    // 1000 x 300 is off the aspect ratio, as a host that ignores the size rules may make it: the
    // children still scale by the width alone.
    const std::vector<std::pair<juce::Rectangle<int>, float>> sizes = {
        {{450, 194}, 0.5f}, {{900, 388}, 1.0f}, {{1350, 582}, 1.5f}, {{1000, 300}, 1000.0f / 900.0f}};

    for (const auto& [size, scale] : sizes)
    {
        editor->setSize(size.getWidth(), size.getHeight());
        SCOPED_TRACE(size.toString());

        for (const auto& expected : expectedChildren)
        {
            SCOPED_TRACE(expected.what);
            auto* child = childFor(*editor, expected.what);
            ASSERT_NE(nullptr, child);

            EXPECT_EQ(expected.designBounds, child->getBounds());
            EXPECT_TRUE(child->getTransform() == juce::AffineTransform::scale(scale));

            // Where the child shows in the editor: its design corners times the scale.
            const auto topLeft = editor->getLocalPoint(child, juce::Point<float>());
            const auto bottomRight = editor->getLocalPoint(
                child, juce::Point<float>(static_cast<float>(expected.designBounds.getWidth()),
                                          static_cast<float>(expected.designBounds.getHeight())));
            EXPECT_FLOAT_EQ(expected.designBounds.getX() * scale, topLeft.x);
            EXPECT_FLOAT_EQ(expected.designBounds.getY() * scale, topLeft.y);
            EXPECT_FLOAT_EQ(expected.designBounds.getRight() * scale, bottomRight.x);
            EXPECT_FLOAT_EQ(expected.designBounds.getBottom() * scale, bottomRight.y);
        }
    }
}

TEST_F(EditorLayoutTest, SizeRulesKeepTheAspectRatioBetweenHalfAndOneAndAHalfTimesTheDesignSize)
{
    auto editor = openEditor();
    auto* rules = editor->getConstrainer();

    ASSERT_NE(nullptr, rules);
    EXPECT_DOUBLE_EQ(900.0 / 388.0, rules->getFixedAspectRatio());
    EXPECT_EQ(450, rules->getMinimumWidth());
    EXPECT_EQ(194, rules->getMinimumHeight());
    EXPECT_EQ(1350, rules->getMaximumWidth());
    EXPECT_EQ(582, rules->getMaximumHeight());
    EXPECT_TRUE(editor->isResizable());

    // What the corner and a host's constrained resize make of a wish.
    editor->setBoundsConstrained({0, 0, 3000, 1000});
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1350, 582), editor->getBounds());
    editor->setBoundsConstrained({0, 0, 100, 100});
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 450, 194), editor->getBounds());

    // The resize corner is bound to the same rules and follows the window's bottom-right corner.
    auto* corner = dynamic_cast<juce::ResizableCornerComponent*>(editor->getChildren().getLast());
    ASSERT_NE(nullptr, corner);

    for (const auto& size : {juce::Rectangle<int>(450, 194), juce::Rectangle<int>(1350, 582)})
    {
        editor->setSize(size.getWidth(), size.getHeight());
        EXPECT_EQ(juce::Rectangle<int>(size.getWidth() - 18, size.getHeight() - 18, 18, 18),
                  corner->getBounds());
    }
}

TEST_F(EditorLayoutTest, LaterChildrenReceiveTheMouseWhereBoundsOverlap)
{
    auto editor = openEditor();

    struct Case
    {
        float x, y;
        const char* expected;
    };

    const Case cases[] = {
        {100.2f, 262.2f, "transX Button"},   // the top 17 rows of Knob1 lie under the switch
        {133.2f, 275.2f, "transX Button"},   // the bottom-right design pixel of that area
        {100.2f, 280.2f, "Knob1"},           // below the switch
        {495.2f, 100.2f, "AutoGain Button"}, // the 4 columns where the right needle meets the switch
        {497.2f, 139.2f, "AutoGain Button"},
        {500.2f, 100.2f, "right needle"}, // right of the switch
        {100.2f, 100.2f, "Save Button"},  // the Save face
        {125.2f, 100.2f, "Delete Button"},
        {141.2f, 113.2f, "Delete Button"},          // right part of Save's bounds: Delete lies above it
        {160.2f, 100.2f, "Previous Preset Button"}, // right part of Delete's bounds
        {190.2f, 100.2f, "Next Preset Button"},     // right part of Previous's bounds
        {225.2f, 100.2f, "Next Preset Button"},     // the uncovered right half of Next
        {150.2f, 60.2f, "preset box"},
        {800.2f, 40.2f, "oversampling box"},
    };

    for (const auto& size :
         {juce::Rectangle<int>(450, 194), juce::Rectangle<int>(900, 388), juce::Rectangle<int>(1350, 582)})
    {
        editor->setSize(size.getWidth(), size.getHeight());

        for (const auto& c : cases)
            EXPECT_EQ(juce::String(c.expected), nameOfChildAt(*editor, c.x, c.y))
                << "at design (" << c.x << ", " << c.y << ") in a window of " << size.getWidth();
    }
}

TEST_F(EditorLayoutTest, PaintStretchesTheBackgroundPictureOverTheWholeEditor)
{
    auto editor = openEditor();
    const auto background =
        juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_22, BinaryData::temp_binary_data_22Size);
    ASSERT_EQ(juce::Rectangle<int>(900, 388), background.getBounds());

    const auto paintEditorAlone = [&editor](int width, int height)
    {
        editor->setSize(width, height);
        juce::Image canvas(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g(canvas);
        editor->paint(g);
        return canvas;
    };

    // At the design size the picture lands pixel for pixel, fully opaque.
    const auto atDesignSize = paintEditorAlone(900, 388);

    for (int y = 0; y < 388; y += 7)
        for (int x = 0; x < 900; x += 7)
            ASSERT_EQ(background.getPixelAt(x, y).getARGB(), atDesignSize.getPixelAt(x, y).getARGB())
                << "at (" << x << ", " << y << ")";

    // Off the aspect ratio it is stretched in x and y independently: the corners of the editor
    // show the corners of the picture.
    const auto stretched = paintEditorAlone(1000, 300);

    const auto near = [](juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                   std::abs(a.getBlue() - b.getBlue()) <=
               24;
    };

    EXPECT_TRUE(near(background.getPixelAt(1, 1), stretched.getPixelAt(1, 1)));
    EXPECT_TRUE(near(background.getPixelAt(898, 1), stretched.getPixelAt(998, 1)));
    EXPECT_TRUE(near(background.getPixelAt(1, 386), stretched.getPixelAt(1, 298)));
    EXPECT_TRUE(near(background.getPixelAt(898, 386), stretched.getPixelAt(998, 298)));
    EXPECT_EQ(0xff, stretched.getPixelAt(999, 299).getAlpha());
}
