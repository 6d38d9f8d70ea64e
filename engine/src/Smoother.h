#pragma once

#include "Coefficient.h"
#include "InternalVisibility.h"

#include <cmath>

namespace Wendrake
{

/** One-pole smoother of a setting that snaps to its target as soon as it stops moving or swings
    between two values, so a settled value is exactly its target. */
template <typename T>
class WENDRAKE_INTERNAL Smoother
{
public:
    Smoother(T smoothingTimeMs, LogConstant<T> timeLogConstant, T initialValue,
             T initialSampleRate = T(44100))
        : timeMs(smoothingTimeMs), current(initialValue), logConstant(timeLogConstant)
    {
        applySampleRate(initialSampleRate);
    }

    virtual void setSampleRate(T rate) { applySampleRate(rate); }

    T step(T target)
    {
        const T next = current + (target - current) * coefficient;

        if (next == previous)
        {
            previous = target;
            current = target;
        }
        else
        {
            previous = current;
            current = next;
        }

        return current;
    }

    /** Puts a value that is not finite back to the given one, primed as a new rate primes it. */
    void restartIfNotFinite(T value)
    {
        if (std::isfinite(current) && std::isfinite(previous))
            return;

        current = value;
        applySampleRate(sampleRate);
    }

    T getValue() const { return current; }
    T getPreviousValue() const { return previous; }
    T getCoefficient() const { return coefficient; }

private:
    void applySampleRate(T rate)
    {
        sampleRate = rate;
        coefficient = onePoleCoefficient(timeMs, rate, logConstant);

        // Primed away from the current value, so the next step cannot snap by accident.
        previous = current != T(0) ? -current : T(1);
    }

    T sampleRate = T(0);
    T timeMs;
    T coefficient = T(1);
    T current;
    T previous = T(1);
    LogConstant<T> logConstant;
};

} // namespace Wendrake
