#pragma once

#include "InternalVisibility.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Wendrake
{

/** The logarithm and power of ten of the engine's per-sample step. The double engine keeps the
    standard library's functions; the float engine uses the forms below, whose errors (a few
    parts in 1e7) lie far below the float engine's own rounding of the decibel values they feed. */
template <typename T>
struct WENDRAKE_INTERNAL StepMath
{
    static T log10(T x) { return std::log10(x); }
    static T pow10(T x) { return std::pow(T(10), x); }
};

namespace FastMath
{
inline float fromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

inline std::uint32_t toBits(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

/** log10 x for x > 0: the exponent, plus ln m = 2 atanh((m - 1) / (m + 1)) for the mantissa m
    taken into [sqrt 1/2, sqrt 2), whose series converges fast enough there to stop after s^9. */
WENDRAKE_INTERNAL inline float log10(float x)
{
    // Outside the normal numbers (subnormals, infinity, NaN, zero) the library knows best.
    if (!(x >= FLT_MIN && x <= FLT_MAX))
        return std::log10(x);

    const std::uint32_t bits = toBits(x);
    int exponent = int(bits >> 23) - 127;
    float m = fromBits((bits & 0x007fffffu) | 0x3f800000u);

    if (m > 1.41421356f)
    {
        m *= 0.5f;
        exponent += 1;
    }

    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float series = 1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f + s2 * (1.0f / 9.0f))));
    const float lnM = 2.0f * s * series;

    constexpr double ln2 = 0.693147180559945309417;
    constexpr float log10e = 0.434294481903251827651f;
    return (float(double(exponent) * ln2) + lnM) * log10e;
}

/** 10^x: 2^n times 2^f with n the nearest whole number to x log2 10 and |f| <= 1/2, 2^f from
    the Taylor series of exp(f ln 2) up to its eighth term. */
WENDRAKE_INTERNAL inline float pow10(float x)
{
    constexpr double log2Of10 = 3.32192809488736234787;
    const double y = double(x) * log2Of10;

    if (!(y > -126.0 && y < 127.0))
        return std::pow(10.0f, x);

    const double n = std::nearbyint(y);
    const float t = float((y - n) * 0.693147180559945309417);
    const float expT =
        1.0f +
        t * (1.0f +
             t * (1.0f / 2.0f +
                  t * (1.0f / 6.0f + t * (1.0f / 24.0f + t * (1.0f / 120.0f + t * (1.0f / 720.0f + t * (1.0f / 5040.0f)))))));
    return expT * fromBits(std::uint32_t(int(n) + 127) << 23);
}
} // namespace FastMath

template <>
struct WENDRAKE_INTERNAL StepMath<float>
{
    static float log10(float x) { return FastMath::log10(x); }
    static float pow10(float x) { return FastMath::pow10(x); }
};

} // namespace Wendrake
