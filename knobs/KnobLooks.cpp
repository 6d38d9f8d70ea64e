/*
 * Nine look-and-feel classes, each of which loads its own picture strip once in its constructor
 * and draws its knob by handing that strip, with the class's frameMultiplier and frameSize, to
 * KnobFrame::draw. Every class is built the same way, so a new knob look needs only its strip data
 * and its two constants.
 */
#include "KnobLooks.h"

#include "KnobFrame.h"
#include "PictureNames.h"

// The strip is decoded through the image cache from data compiled into the binary; if it cannot be
// decoded the image stays invalid and drawRotarySlider then draws nothing.
CustomLookAndFeel::CustomLookAndFeel()
    : image(
          juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_7, BinaryData::temp_binary_data_7Size))
{
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

// Only x, y and the slider are used: the frame is drawn at its native frameSize from (x, y)
// whatever width and height arrive, and the given proportion and angles are ignored because
// KnobFrame recomputes the proportion from the slider's value and range. A mix value a quarter
// through its range picks frame ceil(0.25 × 128) = 32, read from y = 32 × 60 = 1920 in the strip.
void CustomLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int, int, float, float, float,
                                         juce::Slider& slider)
{
    KnobFrame::draw(g, image, x, y, slider, frameMultiplier, frameSize);
}

CustomLookAndFeel2::CustomLookAndFeel2()
    : image(
          juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_3, BinaryData::temp_binary_data_3Size))
{
}

CustomLookAndFeel2::~CustomLookAndFeel2() = default;

void CustomLookAndFeel2::drawRotarySlider(juce::Graphics& g, int x, int y, int, int, float, float, float,
                                          juce::Slider& slider)
{
    KnobFrame::draw(g, image, x, y, slider, frameMultiplier, frameSize);
}

CustomLookAndFeel3::CustomLookAndFeel3()
    : image(juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_10,
                                            BinaryData::temp_binary_data_10Size))
{
}

CustomLookAndFeel3::~CustomLookAndFeel3() = default;

void CustomLookAndFeel3::drawRotarySlider(juce::Graphics& g, int x, int y, int, int, float, float, float,
                                          juce::Slider& slider)
{
    KnobFrame::draw(g, image, x, y, slider, frameMultiplier, frameSize);
}

CustomLookAndFeel4::CustomLookAndFeel4()
    : image(
          juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_9, BinaryData::temp_binary_data_9Size))
{
}

CustomLookAndFeel4::~CustomLookAndFeel4() = default;

// With a multiplier of 3 the ratio strip's frames are 0 to 3: the range's start picks 0, any value
// just above it frame 1, and the midpoint ceil(0.5 × 3) = 2, read from y = 2 × 117 = 234.
void CustomLookAndFeel4::drawRotarySlider(juce::Graphics& g, int x, int y, int, int, float, float, float,
                                          juce::Slider& slider)
{
    KnobFrame::draw(g, image, x, y, slider, frameMultiplier, frameSize);
}

CustomLookAndFeel5::CustomLookAndFeel5()
    : image(
          juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size))
{
}

CustomLookAndFeel5::~CustomLookAndFeel5() = default;

void CustomLookAndFeel5::drawRotarySlider(juce::Graphics& g, int x, int y, int, int, float, float, float,
                                          juce::Slider& slider)
{
    KnobFrame::draw(g, image, x, y, slider, frameMultiplier, frameSize);
}

CustomLookAndFeel6::CustomLookAndFeel6()
    : image(juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_11,
                                            BinaryData::temp_binary_data_11Size))
{
}

CustomLookAndFeel6::~CustomLookAndFeel6() = default;

void CustomLookAndFeel6::drawRotarySlider(juce::Graphics& g, int x, int y, int, int, float, float, float,
                                          juce::Slider& slider)
{
    KnobFrame::draw(g, image, x, y, slider, frameMultiplier, frameSize);
}

CustomLookAndFeel7::CustomLookAndFeel7()
    : image(
          juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_6, BinaryData::temp_binary_data_6Size))
{
}

CustomLookAndFeel7::~CustomLookAndFeel7() = default;

void CustomLookAndFeel7::drawRotarySlider(juce::Graphics& g, int x, int y, int, int, float, float, float,
                                          juce::Slider& slider)
{
    KnobFrame::draw(g, image, x, y, slider, frameMultiplier, frameSize);
}

CustomLookAndFeel8::CustomLookAndFeel8()
    : image(
          juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size))
{
}

CustomLookAndFeel8::~CustomLookAndFeel8() = default;

// The value's proportion of the range, not the step number, picks the frame: if the slider runs 1
// to 5, step 3 is 0.5 of it and gives ceil(0.5 × 4) = 2, so each of the five steps lands on its
// own frame only while the range spans them evenly.
void CustomLookAndFeel8::drawRotarySlider(juce::Graphics& g, int x, int y, int, int, float, float, float,
                                          juce::Slider& slider)
{
    KnobFrame::draw(g, image, x, y, slider, frameMultiplier, frameSize);
}

CustomLookAndFeel9::CustomLookAndFeel9()
    : image(
          juce::ImageCache::getFromMemory(BinaryData::temp_binary_data_4, BinaryData::temp_binary_data_4Size))
{
}

CustomLookAndFeel9::~CustomLookAndFeel9() = default;

// Same 128-step scale and 60-pixel frames as the mix and input gain looks.
void CustomLookAndFeel9::drawRotarySlider(juce::Graphics& g, int x, int y, int, int, float, float, float,
                                          juce::Slider& slider)
{
    KnobFrame::draw(g, image, x, y, slider, frameMultiplier, frameSize);
}
