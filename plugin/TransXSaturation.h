#pragma once

#include <cmath>

/** The "transX" saturation: (4/pi)·atan(x), slope 4/pi at 0, ±1 at ±1, tending to ±2.
    The factor is 2/pi in single precision. */
inline float transXSaturate(float x) noexcept
{
    return 2.0f * (0.63661975f * std::atan(x));
}
