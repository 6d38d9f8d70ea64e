#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/* The nine knob looks. Each draws its knob as one frame of its own picture strip:
   frameMultiplier + 1 square frames of frameSize pixels, the first for the start of the range,
   the last for its end. Everything else is the framework's look. */

/** Knob 1, wet/dry mix: 129 frames of 60 x 60 pixels. */
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image image;

    static constexpr double frameMultiplier = 128.0;
    static constexpr int frameSize = 60;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel)
};

/** Knob 2, input gain: 129 frames of 60 x 60 pixels. */
class CustomLookAndFeel2 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel2();
    ~CustomLookAndFeel2() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image image;

    static constexpr double frameMultiplier = 128.0;
    static constexpr int frameSize = 60;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel2)
};

/** Knob 3, threshold: 129 frames of 117 x 117 pixels. */
class CustomLookAndFeel3 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel3();
    ~CustomLookAndFeel3() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image image;

    static constexpr double frameMultiplier = 128.0;
    static constexpr int frameSize = 117;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel3)
};

/** Knob 4, ratio: one frame per step: 4 frames of 117 x 117 pixels. */
class CustomLookAndFeel4 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel4();
    ~CustomLookAndFeel4() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image image;

    static constexpr double frameMultiplier = 3.0;
    static constexpr int frameSize = 117;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel4)
};

/** Knob 5, attack: one frame per step: 6 frames of 117 x 117 pixels. */
class CustomLookAndFeel5 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel5();
    ~CustomLookAndFeel5() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image image;

    static constexpr double frameMultiplier = 5.0;
    static constexpr int frameSize = 117;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel5)
};

/** Knob 6, release: one frame per step: 6 frames of 117 x 117 pixels. */
class CustomLookAndFeel6 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel6();
    ~CustomLookAndFeel6() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image image;

    static constexpr double frameMultiplier = 5.0;
    static constexpr int frameSize = 117;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel6)
};

/** Knob 7, make-up gain: 129 frames of 117 x 117 pixels. */
class CustomLookAndFeel7 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel7();
    ~CustomLookAndFeel7() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image image;

    static constexpr double frameMultiplier = 128.0;
    static constexpr int frameSize = 117;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel7)
};

/** Knob 8, frequency: one frame per step: 5 frames of 60 x 60 pixels. */
class CustomLookAndFeel8 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel8();
    ~CustomLookAndFeel8() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image image;

    static constexpr double frameMultiplier = 4.0;
    static constexpr int frameSize = 60;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel8)
};

/** Knob 9, lift: 129 frames of 60 x 60 pixels. */
class CustomLookAndFeel9 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel9();
    ~CustomLookAndFeel9() override;

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image image;

    static constexpr double frameMultiplier = 128.0;
    static constexpr int frameSize = 60;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomLookAndFeel9)
};
