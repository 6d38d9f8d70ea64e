#pragma once

#include "Coefficient.h"
#include "FastMath.h"
#include "InternalVisibility.h"

#include <cmath>
#include <type_traits>

namespace Wendrake
{

/** Held peak power against mean power of the detector input, as a crest factor in dB. */
template <typename T>
struct WENDRAKE_INTERNAL CrestDetector
{
    float sampleRate;
    T timeMs;
    T coefficient;
    T peak;
    T mean;

    explicit CrestDetector(T averagingTimeMs, float initialSampleRate = 44100.0f)
        : sampleRate(initialSampleRate), timeMs(averagingTimeMs), coefficient(T(1)), peak(T(0)), mean(T(0))
    {
        setRate(initialSampleRate);
    }

    void setRate(float rate)
    {
        sampleRate = rate;
        peak = T(0);
        mean = T(0);

        if (rate == 0.0f || timeMs == T(0))
        {
            coefficient = T(1);
            return;
        }

        coefficient = T(1) - std::exp(logConstant() / (timeMs * T(rate) * T(secondsPerMillisecond)));
    }

    T step(T power)
    {
        advance(power);

        if (mean == T(0))
            return T(0);

        return T(20) * StepMath<T>::log10(std::sqrt(peak / mean));
    }

    /** The peak and mean of one step, without the crest factor. */
    void advance(T power)
    {
        // Instant rise, exponential fall.
        const T decayed = peak + (power - peak) * coefficient;
        peak = decayed > power ? decayed : power;

        mean = mean + (power - mean) * coefficient;
    }

private:
    // The double engine measures the crest with the full-precision constant.
    static constexpr T logConstant()
    {
        if constexpr (std::is_same_v<T, float>)
            return logConstant63Percent;
        else
            return T(-1.00239343);
    }
};

} // namespace Wendrake
