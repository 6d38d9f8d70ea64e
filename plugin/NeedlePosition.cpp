/*
 * Maps gain reduction in dB through a fifth-degree polynomial of its linear amplitude, clamped to
 * 0..1, then eases the needle toward that value with a one-pole step per block.
 */
#include "NeedlePosition.h"

#include <cmath>

namespace NeedlePosition
{
float curve(float gainReductionDb) noexcept
{
    const double v = std::pow(10.0, (static_cast<double>(gainReductionDb) - 2.15) / 20.0);
    const double v2 = v * v;
    const double v3 = v2 * v;
    const double v4 = v3 * v;
    const double v5 = v4 * v;
    const auto p = static_cast<float>(0.000265126 + 0.3941142 * v + 1.47376 * v2 - 2.784559 * v3 +
                                      3.744436 * v4 - 1.828593 * v5);

    if (!(p >= 0.0f)) // also catches NaN, so one bad block cannot stick to the needle
        return 0.0f;
    if (p > 1.0f)
        return 1.0f;
    return p;
}

float next(float present, float gainReductionDb) noexcept
{
    // From 0 toward a target of 0.74, one block gives 0.15 × 0.74 = 0.111.
    return 0.85f * present + 0.15f * curve(gainReductionDb);
}
} // namespace NeedlePosition
