// The needle display shows frame trunc(value * 129) of the needle strip, clamped to the strip,
// stretched over the component.

#include "ComponentTestSupport.h"
#include "FilmStripComponent.h"

#include <limits>

namespace
{
using ComponentTest::render;
using ComponentTest::showsExactly;

constexpr int needleWidth = 130;
constexpr int frameHeight = 56;

/** A needle as the editor sets it up: the needle strip with a frame count of 129. */
struct Needle
{
    explicit Needle(float opacity = 1.0f) : display(value, opacity)
    {
        display.image =
            ComponentTest::picture(BinaryData::temp_binary_data_20, BinaryData::temp_binary_data_20Size);
        display.numFrames = 129;
        display.setBounds(0, 0, needleWidth, frameHeight);
    }

    std::atomic<float> value{0.0f};
    FilmStripComponent display;
};

juce::Rectangle<int> needleFrame(int frame)
{
    return {0, frame * frameHeight, needleWidth, frameHeight};
}
} // namespace

TEST(FilmStripComponent, NeedleValueSelectsFrame)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    const struct
    {
        float value;
        int frame;
    } cases[] = {
        {0.0f, 0},  {0.5f, 64}, {0.75f, 96},     {1.0f, 128},    {3.0f, 128},
        {-0.3f, 0}, {nan, 0},   {infinity, 128}, {-infinity, 0},
    };

    Needle needle;
    const auto& strip = needle.display.image;
    ASSERT_EQ(needleWidth, strip.getWidth());
    ASSERT_EQ(130 * frameHeight, strip.getHeight());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        needle.value = c.value;
        EXPECT_TRUE(showsExactly(render(needle.display), strip, needleFrame(c.frame)));
    }

    // The frames that matter differ from their neighbours, and 1.0 does not reach the strip's
    // own last frame (129).
    EXPECT_TRUE(ComponentTest::areasDiffer(strip, needleFrame(96), needleFrame(97)));
    EXPECT_TRUE(ComponentTest::areasDiffer(strip, needleFrame(64), needleFrame(65)));
    EXPECT_TRUE(ComponentTest::areasDiffer(strip, needleFrame(128), needleFrame(129)));
}

TEST(FilmStripComponent, FrameIsStretchedOverTheWholeComponentAtItsOpacity)
{
    Needle needle(0.5f);
    needle.value = 0.75f;
    needle.display.setBounds(0, 0, 2 * needleWidth, 3 * frameHeight);

    // The same frame, drawn by hand from a copy cut out of the strip.
    auto expected = ComponentTest::blankImage(2 * needleWidth, 3 * frameHeight);
    {
        juce::Graphics g(expected);
        g.setOpacity(0.5f);
        g.drawImageTransformed(needle.display.image.getClippedImage(needleFrame(96)).createCopy(),
                               juce::AffineTransform::scale(2.0f, 3.0f));
    }

    EXPECT_TRUE(showsExactly(render(needle.display), expected, expected.getBounds()));
}

TEST(FilmStripComponent, DrawsNothingWithoutPictureOrWholeFrame)
{
    Needle needle;
    needle.value = 0.9f;

    needle.display.numFrames = 0;
    EXPECT_TRUE(ComponentTest::isTransparent(render(needle.display), needle.display.getLocalBounds()));

    // More frames than the picture has rows: no frame is a whole row high.
    needle.display.numFrames = 7281;
    EXPECT_TRUE(ComponentTest::isTransparent(render(needle.display), needle.display.getLocalBounds()));

    needle.display.numFrames = 129;
    needle.display.image = juce::Image();
    EXPECT_TRUE(ComponentTest::isTransparent(render(needle.display), needle.display.getLocalBounds()));
}

TEST(FilmStripComponent, FrameIndexCoversEveryFrameCount)
{
    EXPECT_EQ(0, FilmStripComponent::frameIndexFor(0.99f, 1));
    EXPECT_EQ(6, FilmStripComponent::frameIndexFor(1.0f, 7));
    EXPECT_EQ(3, FilmStripComponent::frameIndexFor(0.5f, 7));
    EXPECT_EQ(0, FilmStripComponent::frameIndexFor(0.5f, 0));
    EXPECT_EQ(7279, FilmStripComponent::frameIndexFor(2.0f, 7280));
}
