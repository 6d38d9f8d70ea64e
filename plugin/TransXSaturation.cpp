#include "TransXSaturation.h"

#include <cstdint>
#include <cstring>

namespace
{
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

Float4 select(Int4 mask, Float4 a, Float4 b) noexcept
{
    return (Float4)(((Int4)a & mask) | ((Int4)b & ~mask));
}

Float4 splat(float x) noexcept
{
    return Float4{x, x, x, x};
}

/** `x` where the mask is set, +0 where it is clear. */
Float4 keep(Int4 mask, Float4 x) noexcept
{
    return (Float4)((Int4)x & mask);
}

Float4 keep(Int4 mask, float x) noexcept
{
    return keep(mask, splat(x));
}

/** atan x lane by lane. Of |x| it takes t = |x| below tan(pi/8), t = (|x| - 1) / (|x| + 1) up to
    tan(3 pi/8) (atan |x| = pi/4 + atan t) and t = -1 / |x| above (atan |x| = pi/2 + atan t),
    so that |t| <= tan(pi/8); there atan t = t + t z (c1 + c2 z + c3 z^2 + c4 z^3) with z = t^2,
    the coefficients fitted to the least largest relative error (2.1e-8, below the rounding of
    the arithmetic). The offsets pi/4 and pi/2 are added in two parts, so that their own
    rounding stays out of the sum; the sign of x goes back on at the end. */
Float4 arctangent(Float4 x) noexcept
{
    const Int4 bits = (Int4)x;
    const Int4 sign = bits & static_cast<std::int32_t>(0x80000000u);
    const Float4 a = (Float4)(bits & 0x7fffffff);

    const Int4 above = a > 2.41421356f;   // tan(3 pi/8)
    const Int4 middle = a > 0.414213562f; // tan(pi/8)

    const Float4 numerator = select(above, splat(-1.0f), a - keep(middle, 1.0f));
    const Float4 denominator = select(above, a, 1.0f + keep(middle, a));
    const Float4 t = numerator / denominator;

    // pi/4, as the float nearest to it and what remains, once in the middle range and twice
    // above it (pi/2, exactly twice each part).
    const Float4 offset = keep(middle, 0.785398185f) + keep(above, 0.785398185f);
    const Float4 offsetRest = keep(middle, -2.18556950e-08f) + keep(above, -2.18556950e-08f);

    const Float4 z = t * t;
    const Float4 series =
        t + t * z * (-0.333329494f + z * (0.199777221f + z * (-0.138778232f + z * 0.0805422805f)));

    const Float4 magnitude = offset + (offsetRest + series);
    return (Float4)((Int4)magnitude ^ sign);
}

Float4 saturate(Float4 x) noexcept
{
    return 2.0f * (0.63661975f * arctangent(x));
}
} // namespace

float fastArctangent(float x) noexcept
{
    return arctangent(splat(x))[0];
}

float transXSaturate(float x) noexcept
{
    return saturate(splat(x))[0];
}

void transXSaturate(float* samples, int numSamples) noexcept
{
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        Float4 x;
        std::memcpy(&x, samples + i, sizeof x);
        x = saturate(x);
        std::memcpy(samples + i, &x, sizeof x);
    }

    if (i < numSamples)
    {
        const auto rest = static_cast<size_t>(numSamples - i);
        Float4 x{};
        std::memcpy(&x, samples + i, rest * sizeof(float));
        x = saturate(x);
        std::memcpy(samples + i, &x, rest * sizeof(float));
    }
}
