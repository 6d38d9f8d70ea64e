#pragma once

#include "InternalVisibility.h"

#include <cmath>

namespace Wendrake
{

/** The log constant k of a one-pole block: its steps cover 1 - e^k of a step change in the
    block's time. A type of its own, so that it cannot take the place of a time or a rate. */
template <typename T>
struct WENDRAKE_INTERNAL LogConstant
{
    T value;
};

/** 99 % of a step change in the given time, and 63.3 %. The constants are single-precision values
    in both precisions so that the two engines share their timing. */
template <typename T>
inline constexpr LogConstant<T> logConstant99Percent{T(-4.605f)};

template <typename T>
inline constexpr LogConstant<T> logConstant63Percent{T(-1.00239343f)};

inline constexpr float secondsPerMillisecond = 0.001f;

/** The exponent k / (t fs) of the coefficient rule, for a time t in ms at a rate fs: of one time,
    or of a lane of times with the arithmetic of one. */
template <typename Time, typename T>
WENDRAKE_INTERNAL Time onePoleExponent(Time timeMs, T sampleRate, LogConstant<T> logConstant)
{
    return logConstant.value / (timeMs * T(secondsPerMillisecond) * sampleRate);
}

/** The one rule by which every block turns a time into a one-pole coefficient: 1 - e^(k / (t fs)),
    and 1 for a time of 0, which follows in one step. */
template <typename T>
WENDRAKE_INTERNAL T onePoleCoefficient(T timeMs, T sampleRate, LogConstant<T> logConstant)
{
    if (timeMs == T(0))
        return T(1);

    return T(1) - std::exp(onePoleExponent(timeMs, sampleRate, logConstant));
}

} // namespace Wendrake
