#include "FilmStripComponent.h"

FilmStripComponent::FilmStripComponent(std::atomic<float>& valueToShow, float opacityToDrawWith)
    : value(valueToShow), opacity(opacityToDrawWith)
{
}

FilmStripComponent::~FilmStripComponent() = default;

int FilmStripComponent::frameIndexFor(float valueToShow, std::size_t frameCount) noexcept
{
    if (frameCount == 0)
        return 0;

    // Written as "not at least 0" so that NaN lands here too.
    if (!(valueToShow >= 0.0f))
        valueToShow = 0.0f;

    const float product = valueToShow * static_cast<float>(frameCount);
    const auto lastFrame = static_cast<float>(frameCount - 1);

    // Clamped before the conversion: a huge or infinite product has no int value.
    if (product >= lastFrame)
        return static_cast<int>(frameCount - 1);

    return static_cast<int>(product);
}

void FilmStripComponent::paint(juce::Graphics& g)
{
    if (!image.isValid() || numFrames == 0)
        return;

    const auto pictureHeight = static_cast<std::size_t>(image.getHeight());
    const auto frameHeight = pictureHeight / numFrames;

    // More frames than rows leaves no whole frame to show.
    if (frameHeight == 0)
        return;

    const int frame = frameIndexFor(value.load(), numFrames);
    const auto sourceY = static_cast<int>(static_cast<std::size_t>(frame) * frameHeight);

    g.setOpacity(opacity);
    g.drawImage(image, 0, 0, getWidth(), getHeight(), 0, sourceY, image.getWidth(),
                static_cast<int>(frameHeight), false);
}

void FilmStripComponent::timerCallback()
{
    repaint();
}
