#include "LadderSaturation.h"

#include <cmath>

LadderSaturation::LadderSaturation()
{
    // The framework's points, computed as it computes them, so that every value is its value.
    std::array<float, numPoints + 1> values{};
    const float last = float(numPoints - 1);

    for (int i = 0; i < numPoints; ++i)
        values[(size_t)i] =
            std::tanh(juce::jlimit(-5.0f, 5.0f, juce::jmap(float(i), 0.0f, last, -5.0f, 5.0f)));

    values[numPoints] = values[numPoints - 1]; // past the last point, the last value

    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {values[i], values[i + 1] - values[i]};

    scaled = points;
}

void LadderSaturation::setFactor(float newFactor) noexcept
{
    factor = newFactor;

    for (size_t i = 0; i < points.size(); ++i)
        scaled[i] = {points[i].value * factor, points[i].step * factor};
}
