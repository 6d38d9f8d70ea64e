#pragma once

#include "InternalVisibility.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Wendrake
{

enum class BiquadType : std::int32_t
{
    Peak = 0,
    LowShelf = 1,
    HighShelf = 2,
    LowPass = 3,
    HighPass = 4
};

/** Normalised coefficients (divided by a0) and direct-form I state of one channel. */
template <typename T>
struct WENDRAKE_INTERNAL BiquadChannel
{
    T a1 = T(0);
    T a2 = T(0);
    T b0 = T(1);
    T b1 = T(0);
    T b2 = T(0);
    T x1 = T(0);
    T x2 = T(0);
    T y1 = T(0);
    T y2 = T(0);
};

/** Two channels sharing one Audio EQ Cookbook design, each with its own state. */
template <typename T>
struct WENDRAKE_INTERNAL StereoBiquad
{
    std::array<BiquadChannel<T>, 2> channels;
    float sampleRate;
    T frequency;
    T q;
    T gain;
    BiquadType type;

    StereoBiquad(BiquadType designType, T frequencyHz, T shape, T gainDb, float initialSampleRate = 44100.0f)
        : sampleRate(initialSampleRate), frequency(frequencyHz), q(shape), gain(gainDb), type(designType)
    {
        updateCoefficients();
    }

    void setRateAndClear(float rate)
    {
        sampleRate = rate;

        for (auto& channel : channels)
            channel.x1 = channel.x2 = channel.y1 = channel.y2 = T(0);

        updateCoefficients();
    }

    /** Designs from the current parameters; the filter state is left as it is. A rate that is not
        positive or a type outside the list keeps the previous coefficients. */
    void updateCoefficients()
    {
        if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
            return;

        constexpr float twoPi = 6.28318530717958647692f;
        constexpr float ln2 = 0.693147180559945309417f;

        const T w0 = T(twoPi) * frequency / T(sampleRate);
        const T cosW0 = std::cos(w0);
        const T sinW0 = std::sin(w0);
        const T A = std::pow(T(10), gain / T(40));

        T b0, b1, b2, a0, a1, a2;

        switch (type)
        {
        case BiquadType::Peak:
        {
            const T alpha = bandwidthAlpha(sinW0, T(ln2));
            b0 = T(1) + alpha * A;
            b1 = T(-2) * cosW0;
            b2 = T(1) - alpha * A;
            a0 = T(1) + alpha / A;
            a1 = T(-2) * cosW0;
            a2 = T(1) - alpha / A;
            break;
        }
        case BiquadType::LowShelf:
        {
            const T twoSqrtAAlpha = T(2) * std::sqrt(A) * shelfAlpha(sinW0, A, T(ln2));
            b0 = A * ((A + T(1)) - (A - T(1)) * cosW0 + twoSqrtAAlpha);
            b1 = T(2) * A * ((A - T(1)) - (A + T(1)) * cosW0);
            b2 = A * ((A + T(1)) - (A - T(1)) * cosW0 - twoSqrtAAlpha);
            a0 = (A + T(1)) + (A - T(1)) * cosW0 + twoSqrtAAlpha;
            a1 = T(-2) * ((A - T(1)) + (A + T(1)) * cosW0);
            a2 = (A + T(1)) + (A - T(1)) * cosW0 - twoSqrtAAlpha;
            break;
        }
        case BiquadType::HighShelf:
        {
            const T twoSqrtAAlpha = T(2) * std::sqrt(A) * shelfAlpha(sinW0, A, T(ln2));
            b0 = A * ((A + T(1)) + (A - T(1)) * cosW0 + twoSqrtAAlpha);
            b1 = T(-2) * A * ((A - T(1)) + (A + T(1)) * cosW0);
            b2 = A * ((A + T(1)) + (A - T(1)) * cosW0 - twoSqrtAAlpha);
            a0 = (A + T(1)) - (A - T(1)) * cosW0 + twoSqrtAAlpha;
            a1 = T(2) * ((A - T(1)) - (A + T(1)) * cosW0);
            a2 = (A + T(1)) - (A - T(1)) * cosW0 - twoSqrtAAlpha;
            break;
        }
        case BiquadType::LowPass:
        {
            const T alpha = bandwidthAlpha(sinW0, T(ln2));
            b0 = (T(1) - cosW0) / T(2);
            b1 = T(1) - cosW0;
            b2 = (T(1) - cosW0) / T(2);
            a0 = T(1) + alpha;
            a1 = T(-2) * cosW0;
            a2 = T(1) - alpha;
            break;
        }
        case BiquadType::HighPass:
        {
            const T alpha = bandwidthAlpha(sinW0, T(ln2));
            b0 = (T(1) + cosW0) / T(2);
            b1 = -(T(1) + cosW0);
            b2 = (T(1) + cosW0) / T(2);
            a0 = T(1) + alpha;
            a1 = T(-2) * cosW0;
            a2 = T(1) - alpha;
            break;
        }
        default:
            return;
        }

        for (auto& channel : channels)
        {
            channel.b0 = b0 / a0;
            channel.b1 = b1 / a0;
            channel.b2 = b2 / a0;
            channel.a1 = a1 / a0;
            channel.a2 = a2 / a0;
        }
    }

    T process(std::size_t channelIndex, T x)
    {
        auto& c = channels[channelIndex];
        const T y = c.b0 * x + c.b1 * c.x1 + c.b2 * c.x2 - c.a1 * c.y1 - c.a2 * c.y2;
        c.x2 = c.x1;
        c.x1 = x;
        c.y2 = c.y1;
        c.y1 = y;
        return y;
    }

private:
    // q is an inverse bandwidth in octaves: Q = 1 / (2 sinh(ln 2 / 2 / q)), without the
    // Cookbook's w0 / sin(w0) correction.
    T bandwidthAlpha(T sinW0, T ln2) const
    {
        const T filterQ = T(1) / (T(2) * std::sinh(ln2 / T(2) / q));
        return sinW0 / (T(2) * filterQ);
    }

    // q is first mapped onto a shelf Q, then expressed as the Cookbook's shelf slope S.
    T shelfAlpha(T sinW0, T A, T ln2) const
    {
        const T mappedQ = (q - T(0.2f)) / T(11.8f) * T(1.2f) + T(0.3f);
        const T shelfQ = T(1) / (T(2) * std::sinh(ln2 / T(2) / mappedQ));
        const T aSum = A + T(1) / A;
        const T slope = T(1) / ((T(1) / (shelfQ * shelfQ) - T(2)) / aSum + T(1));
        return sinW0 / T(2) * std::sqrt(aSum * (T(1) / slope - T(1)) + T(2));
    }
};

} // namespace Wendrake
