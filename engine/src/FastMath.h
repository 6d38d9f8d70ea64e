#pragma once

#include "Coefficient.h"
#include "InternalVisibility.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Wendrake
{

/** The logarithm and power of ten of the engine's per-sample step. The double engine keeps the
    standard library's functions; the float engine uses the lane functions below. */
template <typename T>
struct WENDRAKE_INTERNAL StepMath
{
    static T log10(T x) { return std::log10(x); }
    static T pow10(T x) { return std::pow(T(10), x); }
};

/** Four floats processed together: SSE registers on x86, NEON on ARM, plain scalars elsewhere
    (the compiler lowers these vector types to whatever the target has). Every function below
    works lane by lane with the same operations in the same order, so a value computed alone
    (in lane 0) is the same value computed among others. */
namespace FastMath
{
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using Double2 = double __attribute__((vector_size(16)));

inline Float4 splat(float x)
{
    return Float4{x, x, x, x};
}

inline Float4 load(const float* source)
{
    Float4 v;
    std::memcpy(&v, source, sizeof v);
    return v;
}

inline void store(float* destination, Float4 v)
{
    std::memcpy(destination, &v, sizeof v);
}

/** Per lane: `a` where the mask is set (all ones), `b` where it is clear. */
inline Float4 select(Int4 mask, Float4 a, Float4 b)
{
    return (Float4)(((Int4)a & mask) | ((Int4)b & ~mask));
}

/** The larger of the two, `a` when they are equal or either is NaN: `a < b ? b : a` per lane,
    which is the SSE maximum with its operands swapped. */
inline Float4 max(Float4 a, Float4 b)
{
#if defined(__SSE__)
    return _mm_max_ps(b, a);
#else
    return select(a < b, b, a);
#endif
}

/** The smaller of the two, `a` when they are equal or either is NaN: `b < a ? b : a` per lane. */
inline Float4 min(Float4 a, Float4 b)
{
#if defined(__SSE__)
    return _mm_min_ps(b, a);
#else
    return select(b < a, b, a);
#endif
}

/** `x` where the mask is set, +0 where it is clear. */
inline Float4 keep(Int4 mask, Float4 x)
{
    return (Float4)((Int4)x & mask);
}

/** The magnitude, as std::abs: the sign bit cleared. */
inline Float4 abs(Float4 x)
{
    return (Float4)((Int4)x & 0x7fffffff);
}

/** Correctly rounded square root, as std::sqrt. */
inline Float4 sqrt(Float4 x)
{
#if defined(__SSE__)
    return _mm_sqrt_ps(x);
#else
    return Float4{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}

/** Rounds |x| < 2^22 to the nearest whole number: as a float in `whole`, as an integer returned. */
inline Int4 roundToInt(Float4 x, Float4& whole)
{
    // Adding 1.5 * 2^23 leaves no fraction bits: the sum's low mantissa bits hold the integer.
    constexpr float shifter = 12582912.0f;
    const Float4 shifted = x + shifter;
    whole = shifted - shifter;
    return (Int4)shifted - (Int4)splat(shifter);
}

/** 2^n for whole n in [-126, 127], built from its exponent bits. */
inline Float4 powerOfTwo(Int4 n)
{
    return (Float4)((n + 127) << 23);
}

/** log10 x for positive normal x. The mantissa m, taken into [sqrt 1/2, sqrt 2), gives
    ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172, whose series converges fast enough
    to stop after s^9; the exponent's part is split so that its large share is exact. */
inline Float4 log10OfNormal(Float4 x)
{
    const Int4 bits = (Int4)x;
    const Int4 upperHalf = (Float4)((bits & 0x007fffff) | 0x3f800000) > 1.41421356f;
    const Float4 m = (Float4)((bits & 0x007fffff) | (0x3f800000 - (upperHalf & 0x00800000)));
    const Float4 exponent = __builtin_convertvector((bits >> 23) - 127 - upperHalf, Float4);

    const Float4 s = (m - 1.0f) / (m + 1.0f);
    const Float4 s2 = s * s;
    const Float4 series =
        1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f + s2 * (1.0f / 9.0f))));
    const Float4 lnM = 2.0f * s * series;

    // log10 2 = 0.301025390625 (exact times any exponent) + 4.60503907e-06.
    return exponent * 0.301025390625f + (exponent * 4.60503907e-06f + lnM * 0.434294482f);
}

/** log10 x for positive x and +infinity; a normal number's smallest logarithm, about -37.9, for
    x below the normal numbers. */
inline Float4 log10(Float4 x)
{
    const Float4 result = log10OfNormal(min(max(x, splat(1.17549435e-38f)), splat(3.40282347e+38f)));
    return select(x == __builtin_inff(), splat(__builtin_inff()), result);
}

/** 10^x for x <= 38; 0 below -37.5. With n the nearest whole number to x log2 10, 10^x is
    2^n times 10^r for |r| <= log10(2) / 2, and 10^r comes from a polynomial fitted on that
    interval, accurate to about 1e-8 and exactly 1 at r = 0. */
inline Float4 pow10(Float4 x)
{
    const Float4 bounded = min(max(x, splat(-37.5f)), splat(38.0f));
    Float4 whole;
    const Int4 n = roundToInt(bounded * 3.32192802f, whole);
    const Float4 r = (bounded - whole * 0.301025390625f) - whole * 4.60503907e-06f;

    const Float4 powerOfR =
        1.0f + r * (2.30258512f +
                    r * (2.65094900f +
                         r * (2.03464794f + r * (1.17124629f + r * (0.542091072f + r * 0.207774997f)))));
    return keep(x >= -37.5f, powerOfR * powerOfTwo(n));
}

/** e^x for -87 <= x <= 0 (e^-87 below), within about a unit in the last place: 2^n times
    1 + (e^r - 1), where e^r - 1 comes from its Taylor series, accurate to a few parts in 1e9 for
    |r| <= ln(2) / 2. For the small |x| of the coefficient rule (below 0.01) the sum rounds to
    the float nearest to e^x in all but a few cases in 1000, so 1 - e^x keeps the rule's value. */
inline Float4 expOfNonPositive(Float4 x)
{
    const Float4 bounded = max(x, splat(-87.0f));
    Float4 whole;
    const Int4 n = roundToInt(bounded * 1.44269502f, whole);
    const Float4 r = (bounded - whole * 0.693145751953125f) - whole * 1.42860677e-06f;

    const Float4 expMinusOne =
        r + r * r *
                (1.0f / 2.0f +
                 r * (1.0f / 6.0f +
                      r * (1.0f / 24.0f + r * (1.0f / 120.0f + r * (1.0f / 720.0f + r * (1.0f / 5040.0f))))));
    return (1.0f + expMinusOne) * powerOfTwo(n);
}

/** The coefficient rule for lanes of times in ms, with the exponential above. */
inline Float4 onePoleCoefficient(Float4 timeMs, float sampleRate, LogConstant<float> logConstant)
{
    const Float4 exponent = onePoleExponent(timeMs, sampleRate, logConstant);
    return select(timeMs == 0.0f, splat(1.0f), 1.0f - expOfNonPositive(exponent));
}

/** The lane functions on one value, for code that steps one sample at a time. */
inline float log10(float x)
{
    return log10(splat(x))[0];
}

inline float pow10(float x)
{
    return pow10(splat(x))[0];
}

inline float onePoleCoefficient(float timeMs, float sampleRate, LogConstant<float> logConstant)
{
    return onePoleCoefficient(splat(timeMs), sampleRate, logConstant)[0];
}
} // namespace FastMath

template <>
struct WENDRAKE_INTERNAL StepMath<float>
{
    static float log10(float x) { return FastMath::log10(x); }
    static float pow10(float x) { return FastMath::pow10(x); }
};

} // namespace Wendrake
