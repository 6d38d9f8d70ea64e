#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Both classes draw one of two faces that lie side by side in one picture: the normal face in
    the left half, the other face in the right half (half = picture width / 2, remainder
    dropped). Everything but the drawing is the framework's button. */

/** A momentary push button: the right face while held down, otherwise the left one, scaled into
    the left half of the button. The right half stays unpainted, so neighbouring buttons may
    overlap it. */
class RetroCircuitSimpleButton : public juce::Button
{
public:
    explicit RetroCircuitSimpleButton(const juce::String& buttonName);
    ~RetroCircuitSimpleButton() override;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                     bool shouldDrawButtonAsDown) override;

    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RetroCircuitSimpleButton)
};

/** A latching switch: the right face while its toggle state is on, otherwise the left one,
    drawn at the face's own size at the top-left corner whatever the button's size. Pressing
    shows no intermediate face. */
class Retrotogglebutton : public juce::ToggleButton
{
public:
    explicit Retrotogglebutton(const juce::String& buttonName);
    ~Retrotogglebutton() override;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                     bool shouldDrawButtonAsDown) override;

    juce::Image image;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Retrotogglebutton)
};
