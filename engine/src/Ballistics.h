#pragma once

#include "Coefficient.h"
#include "InternalVisibility.h"

namespace Wendrake
{

/** Follower with one coefficient for a rising input (first) and one for a falling input (second). */
template <typename T>
struct WENDRAKE_INTERNAL Ballistics
{
    T sampleRate;
    T firstTimeMs;
    T secondTimeMs;
    T firstCoefficient;
    T secondCoefficient;
    T state;
    LogConstant<T> logConstant;

    Ballistics(T risingTimeMs, T fallingTimeMs, LogConstant<T> timeLogConstant,
               T initialSampleRate = T(44100))
        : sampleRate(initialSampleRate), firstTimeMs(risingTimeMs), secondTimeMs(fallingTimeMs),
          firstCoefficient(onePoleCoefficient(risingTimeMs, initialSampleRate, timeLogConstant)),
          secondCoefficient(onePoleCoefficient(fallingTimeMs, initialSampleRate, timeLogConstant)),
          state(T(0)), logConstant(timeLogConstant)
    {
    }

    void setRate(T rate)
    {
        sampleRate = rate;
        firstCoefficient = onePoleCoefficient(firstTimeMs, rate, logConstant);
        secondCoefficient = onePoleCoefficient(secondTimeMs, rate, logConstant);
    }

    void setFirstTime(T ms)
    {
        firstTimeMs = ms;
        firstCoefficient = onePoleCoefficient(ms, sampleRate, logConstant);
    }

    void setSecondTime(T ms)
    {
        secondTimeMs = ms;
        secondCoefficient = onePoleCoefficient(ms, sampleRate, logConstant);
    }

    T step(T x) { return step(x, secondCoefficient); }

    /** step with the given coefficient for a falling input in place of the second one. */
    T step(T x, T fallingCoefficient)
    {
        // An equal input, or a NaN on either side, leaves the state where it is.
        if (x > state)
            state = state + (x - state) * firstCoefficient;
        else if (x < state)
            state = state + (x - state) * fallingCoefficient;

        return state;
    }
};

} // namespace Wendrake
