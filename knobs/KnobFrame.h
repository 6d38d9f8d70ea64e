#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The drawing that every knob look shares: the strip is a column of square frames of
    frameSize pixels, frame 0 at the top for the start of the slider's range. */
namespace KnobFrame
{
/** The frame for the slider's value: ceil(p * multiplier), where p is the value's linear
    proportion of the range (the range's skew plays no part). Kept within 0 ... multiplier. */
int indexFor(double value, double start, double end, double multiplier) noexcept;

/** Draws the slider's frame unscaled at (x, y); draws nothing when the strip is null. */
void draw(juce::Graphics& g, const juce::Image& strip, int x, int y, const juce::Slider& slider,
          double multiplier, int frameSize);
} // namespace KnobFrame
