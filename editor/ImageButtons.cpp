/*
 * Paints both button types from one picture holding two faces side by side, choosing the half by
 * held-down state or toggle state.
 */
#include "ImageButtons.h"

RetroCircuitSimpleButton::RetroCircuitSimpleButton(const juce::String& buttonName) : juce::Button(buttonName)
{
}

RetroCircuitSimpleButton::~RetroCircuitSimpleButton() = default;

void RetroCircuitSimpleButton::paintButton(juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const int half = image.getWidth() / 2;
    const int sourceX = shouldDrawButtonAsDown ? half : 0;

    // The face is squeezed into the left half of the button: a 100-pixel-wide button shows it 50
    // pixels wide.
    g.drawImage(image, 0, 0, getWidth() / 2, getHeight(), sourceX, 0, half, image.getHeight(), false);
}

Retrotogglebutton::Retrotogglebutton(const juce::String& buttonName) : juce::ToggleButton(buttonName) {}

Retrotogglebutton::~Retrotogglebutton() = default;

void Retrotogglebutton::paintButton(juce::Graphics& g, bool, bool)
{
    const int half = image.getWidth() / 2;
    const int sourceX = getToggleState() ? half : 0;

    // The face is drawn at its own size, half the picture wide and the full picture high,
    // unscaled.
    g.drawImage(image, 0, 0, half, image.getHeight(), sourceX, 0, half, image.getHeight(), false);
}
