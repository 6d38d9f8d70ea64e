#pragma once

#include "FreshHome.h"
#include "PictureNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <ostream>

namespace juce
{
/** Lets test failures print texts. */
inline void PrintTo(const String& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
} // namespace juce

namespace ComponentTest
{
/** A transparent ARGB canvas drawn by the software renderer. */
inline juce::Image blankImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

/** Draws the component as the framework would, into an image of its own size. */
inline juce::Image render(juce::Component& component)
{
    auto image = blankImage(component.getWidth(), component.getHeight());
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

/** A compiled-in picture, decoded as every user decodes it; always ARGB for comparisons. */
inline juce::Image picture(const char* data, int size)
{
    const auto image = juce::ImageCache::getFromMemory(data, size);
    return image.isValid() ? image.convertedToFormat(juce::Image::ARGB) : image;
}

/** The premultiplied pixel, compared exactly: an unscaled draw onto a transparent canvas copies
    the source pixel unchanged. */
inline juce::uint32 rawPixel(const juce::Image::BitmapData& data, int x, int y)
{
    return reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(x, y))->getNativeARGB();
}

/** True when the canvas holds exactly the source area's pixels at destination and is fully
    transparent everywhere else. */
inline testing::AssertionResult showsExactly(const juce::Image& canvas, const juce::Image& source,
                                             juce::Rectangle<int> sourceArea,
                                             juce::Point<int> destination = {})
{
    if (canvas.getFormat() != juce::Image::ARGB || source.getFormat() != juce::Image::ARGB)
        return testing::AssertionFailure() << "both images must be ARGB";

    const juce::Image::BitmapData c(canvas, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData s(source, juce::Image::BitmapData::readOnly);
    const auto target = sourceArea.withPosition(destination);

    for (int y = 0; y < canvas.getHeight(); ++y)
    {
        for (int x = 0; x < canvas.getWidth(); ++x)
        {
            const auto actual = rawPixel(c, x, y);
            juce::uint32 expected = 0;

            if (target.contains(x, y))
                expected =
                    rawPixel(s, sourceArea.getX() + x - destination.x, sourceArea.getY() + y - destination.y);

            if (actual != expected)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << std::hex
                                                   << actual << ", expected 0x" << expected;
        }
    }

    return testing::AssertionSuccess();
}

/** True when two equally sized areas of a picture differ somewhere: a frame test means little
    if the neighbouring frame looks the same. */
inline bool areasDiffer(const juce::Image& image, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (rawPixel(d, a.getX() + x, a.getY() + y) != rawPixel(d, b.getX() + x, b.getY() + y))
                return true;

    return false;
}

/** True when every pixel of the area is fully transparent. */
inline bool isTransparent(const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData d(image, juce::Image::BitmapData::readOnly);
    area = area.getIntersection(image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (rawPixel(d, x, y) != 0)
                return false;

    return true;
}

using ::FreshHome;
} // namespace ComponentTest
