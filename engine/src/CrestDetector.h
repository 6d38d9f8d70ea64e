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
        coefficient = onePoleCoefficient(timeMs, T(rate), logConstant);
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
    // 63.3 % in the time; the double engine measures the crest with the full-precision constant.
    static constexpr LogConstant<T> logConstant{std::is_same_v<T, float> ? logConstant63Percent<T>.value
                                                                         : T(-1.00239343)};
};

} // namespace Wendrake
