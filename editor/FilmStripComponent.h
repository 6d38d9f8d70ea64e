#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstddef>

/** Shows one frame of a vertical picture strip, chosen by a value that another thread writes:
    0 shows the top frame, values towards 1 walk down the strip. The owner assigns the picture
    and the frame count once, then starts the timer, which repaints on every tick. */
class FilmStripComponent : public juce::Component, public juce::Timer
{
public:
    FilmStripComponent(std::atomic<float>& valueToShow, float opacityToDrawWith);
    ~FilmStripComponent() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override;

    /** The frame shown for a value, for a strip of numFrames frames: the value times numFrames,
        truncated, kept within 0 ... numFrames - 1. Negative values and NaN show frame 0. */
    static int frameIndexFor(float value, std::size_t numFrames) noexcept;

private:
    std::atomic<float>& value;

public:
    juce::Image image;
    std::size_t numFrames = 1;

private:
    float opacity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilmStripComponent)
};
