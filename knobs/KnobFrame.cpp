#include "KnobFrame.h"

#include <cmath>

namespace KnobFrame
{
int indexFor(double value, double start, double end, double multiplier) noexcept
{
    const double proportion = (value - start) / (end - start);

    // The slider keeps its value in range; the limits only matter for an empty range (NaN)
    // or a value set outside it, which must still pick a frame inside the strip.
    if (!(proportion > 0.0))
        return 0;

    if (proportion >= 1.0)
        return static_cast<int>(std::ceil(multiplier));

    return static_cast<int>(std::ceil(proportion * multiplier));
}

void draw(juce::Graphics& g, const juce::Image& strip, int x, int y, const juce::Slider& slider,
          double multiplier, int frameSize)
{
    if (!strip.isValid())
        return;

    const int frame = indexFor(slider.getValue(), slider.getMinimum(), slider.getMaximum(), multiplier);

    g.drawImage(strip, x, y, frameSize, frameSize, 0, frame * frameSize, frameSize, frameSize, false);
}
} // namespace KnobFrame
