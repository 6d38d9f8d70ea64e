#pragma once

/** The "transX" saturation: (4/pi)·atan(x), computed as 2 × (0.63661975 × atan x), with 2/pi in
    single precision: slope 4/pi at 0, ±1 at ±1, tending to ±2.

    The arctangent is our own, four samples at a time: within 2 units in the last place of the
    correctly rounded arctangent (and of std::atan) for every float, exact at ±0, at the
    denormals and for ±infinity (±pi/2 in single precision), NaN for NaN. The saturation then
    lies within 2 units in the last place of 2 × (0.63661975 × std::atan x). */
float fastArctangent(float x) noexcept;

float transXSaturate(float x) noexcept;

/** Saturates a block in place, sample by sample as above: the same results as the single-sample
    function, at a fraction of the cost. */
void transXSaturate(float* samples, int numSamples) noexcept;
