#pragma once

#include "InternalVisibility.h"

#include <cmath>

namespace Wendrake
{

/** Log constant with which a one-pole step covers 99 % of a step change in the given time. */
inline constexpr float logConstant99Percent = -4.605f;

/** Log constant with which a one-pole step covers 63.3 % of a step change in the given time. */
inline constexpr float logConstant63Percent = -1.00239343f;

inline constexpr float secondsPerMillisecond = 0.001f;

/** The one rule by which every block turns a time into a one-pole coefficient. The constants are
    single-precision values in both precisions so that the two engines share their timing. */
template <typename T>
WENDRAKE_INTERNAL T onePoleCoefficient(T timeMs, T sampleRate, T logConstant)
{
    if (timeMs == T(0))
        return T(1);

    return T(1) - std::exp(logConstant / (timeMs * T(secondsPerMillisecond) * sampleRate));
}

} // namespace Wendrake
