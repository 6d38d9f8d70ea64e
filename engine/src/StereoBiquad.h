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
struct WENDRAKE_INTERNAL BiquadChannel
{
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

/** Two channels sharing one Audio EQ Cookbook design, each with its own state.

    The design, the coefficients and the state are double precision for both sample types. A
    20 Hz high-pass has its poles within about w0 = 2 pi 20 / rate of z = 1, and the direct form
    keeps them inside the unit circle only by a margin of about w0 squared: above a few hundred
    kHz that margin is below single precision's resolution near 1 (cos w0 even rounds to 1), so
    single-precision coefficients put a pole on or outside the circle and the filter runs away. */
template <typename T>
struct WENDRAKE_INTERNAL StereoBiquad
{
    std::array<BiquadChannel, 2> channels;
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
        clearState();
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

        // The constants keep their single-precision values, so both sample types share one design.
        using D = double;
        const D w0 = D(twoPi) * D(frequency) / D(sampleRate);
        const D cosW0 = std::cos(w0);
        const D sinW0 = std::sin(w0);
        const D A = std::pow(D(10), D(gain) / D(40));

        D b0, b1, b2, a0, a1, a2;

        switch (type)
        {
        case BiquadType::Peak:
        {
            const D alpha = bandwidthAlpha(sinW0, D(ln2));
            b0 = D(1) + alpha * A;
            b1 = D(-2) * cosW0;
            b2 = D(1) - alpha * A;
            a0 = D(1) + alpha / A;
            a1 = D(-2) * cosW0;
            a2 = D(1) - alpha / A;
            break;
        }
        case BiquadType::LowShelf:
        {
            const D twoSqrtAAlpha = D(2) * std::sqrt(A) * shelfAlpha(sinW0, A, D(ln2));
            b0 = A * ((A + D(1)) - (A - D(1)) * cosW0 + twoSqrtAAlpha);
            b1 = D(2) * A * ((A - D(1)) - (A + D(1)) * cosW0);
            b2 = A * ((A + D(1)) - (A - D(1)) * cosW0 - twoSqrtAAlpha);
            a0 = (A + D(1)) + (A - D(1)) * cosW0 + twoSqrtAAlpha;
            a1 = D(-2) * ((A - D(1)) + (A + D(1)) * cosW0);
            a2 = (A + D(1)) + (A - D(1)) * cosW0 - twoSqrtAAlpha;
            break;
        }
        case BiquadType::HighShelf:
        {
            const D twoSqrtAAlpha = D(2) * std::sqrt(A) * shelfAlpha(sinW0, A, D(ln2));
            b0 = A * ((A + D(1)) + (A - D(1)) * cosW0 + twoSqrtAAlpha);
            b1 = D(-2) * A * ((A - D(1)) + (A + D(1)) * cosW0);
            b2 = A * ((A + D(1)) + (A - D(1)) * cosW0 - twoSqrtAAlpha);
            a0 = (A + D(1)) - (A - D(1)) * cosW0 + twoSqrtAAlpha;
            a1 = D(2) * ((A - D(1)) - (A + D(1)) * cosW0);
            a2 = (A + D(1)) - (A - D(1)) * cosW0 - twoSqrtAAlpha;
            break;
        }
        case BiquadType::LowPass:
        {
            const D alpha = bandwidthAlpha(sinW0, D(ln2));
            b0 = (D(1) - cosW0) / D(2);
            b1 = D(1) - cosW0;
            b2 = (D(1) - cosW0) / D(2);
            a0 = D(1) + alpha;
            a1 = D(-2) * cosW0;
            a2 = D(1) - alpha;
            break;
        }
        case BiquadType::HighPass:
        {
            const D alpha = bandwidthAlpha(sinW0, D(ln2));
            b0 = (D(1) + cosW0) / D(2);
            b1 = -(D(1) + cosW0);
            b2 = (D(1) + cosW0) / D(2);
            a0 = D(1) + alpha;
            a1 = D(-2) * cosW0;
            a2 = D(1) - alpha;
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

    /** The output for input x, without moving the state: a caller can still refuse the sample. */
    double output(std::size_t channelIndex, double x) const
    {
        const auto& c = channels[channelIndex];
        return c.b0 * x + c.b1 * c.x1 + c.b2 * c.x2 - c.a1 * c.y1 - c.a2 * c.y2;
    }

    /** Moves the state on by one sample that gave output y for input x. */
    void advance(std::size_t channelIndex, double x, double y)
    {
        auto& c = channels[channelIndex];
        c.x2 = c.x1;
        c.x1 = x;
        c.y2 = c.y1;
        c.y1 = y;
    }

    T process(std::size_t channelIndex, T x)
    {
        const double y = output(channelIndex, double(x));
        advance(channelIndex, double(x), y);
        return T(y);
    }

    void clearState()
    {
        for (auto& channel : channels)
            channel.x1 = channel.x2 = channel.y1 = channel.y2 = 0.0;
    }

private:
    // q is an inverse bandwidth in octaves: Q = 1 / (2 sinh(ln 2 / 2 / q)), without the
    // Cookbook's w0 / sin(w0) correction.
    double bandwidthAlpha(double sinW0, double ln2) const
    {
        const double filterQ = 1.0 / (2.0 * std::sinh(ln2 / 2.0 / double(q)));
        return sinW0 / (2.0 * filterQ);
    }

    // q is first mapped onto a shelf Q, then expressed as the Cookbook's shelf slope S.
    double shelfAlpha(double sinW0, double A, double ln2) const
    {
        const double mappedQ = (double(q) - double(0.2f)) / double(11.8f) * double(1.2f) + double(0.3f);
        const double shelfQ = 1.0 / (2.0 * std::sinh(ln2 / 2.0 / mappedQ));
        const double aSum = A + 1.0 / A;
        const double slope = 1.0 / ((1.0 / (shelfQ * shelfQ) - 2.0) / aSum + 1.0);
        return sinW0 / 2.0 * std::sqrt(aSum * (1.0 / slope - 1.0) + 2.0);
    }
};

} // namespace Wendrake
