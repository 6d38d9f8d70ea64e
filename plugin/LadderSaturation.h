#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>

/** The ladder filter's saturation: tanh over [-5, 5] from 128 points joined by straight lines, and
    the end points beyond, as the framework's ladder filter builds it
    (`juce::dsp::LookupTableTransform<float>`).

    Each point keeps its value and the step to the next one, so that a lookup is one multiply-add
    after the load, and the same pair times a factor that the caller sets: the filter's feedback
    path needs the saturation both as it is and scaled into its next table index. */
class LadderSaturation
{
public:
    static constexpr int numPoints = 128;

    LadderSaturation();

    /** The table index of an input: 0 at -5 and the last point at 5. */
    static float indexScale() noexcept { return float(numPoints - 1) / (5.0f - -5.0f); }
    static float indexOffset() noexcept { return 5.0f * indexScale(); }

    /** The framework's table lookup, bit for bit. */
    float operator()(float x) const noexcept
    {
        // NaN ends at -5, not at an index outside the table.
        const float index = indexScale() * std::min(5.0f, std::max(-5.0f, x)) + indexOffset();
        const auto i = static_cast<unsigned>(index);
        const float fraction = index - static_cast<float>(i);
        const auto& p = points[i];
        return p.value + fraction * p.step;
    }

    /** The scaled half: every point's value and step times `newFactor`. */
    void setFactor(float newFactor) noexcept;
    float getFactor() const noexcept { return factor; }

    struct Result
    {
        float plain, scaledPlusAddend;
    };

    /** The saturation at table index `halfBelow + 0.5` (clamped to the table), and `addend` plus
        its scaled value, summed so that the addend joins before the step's product arrives.

        Adding 1.5 * 2^23, where floats are whole numbers, rounds `halfBelow` to the nearest whole
        number: the index's floor, in float arithmetic and with no float-to-int conversion on the
        path. Its low bits are the point's number, masked so that no rounding mode reads outside
        the table. */
    Result atIndexLessHalf(float halfBelow, float addend) const noexcept
    {
        static_assert(FLT_EVAL_METHOD == 0, "the rounding below needs float arithmetic in float");
        static constexpr float roundingShift = 12582912.0f; // 1.5 * 2^23

        const float h = std::min(float(numPoints) - 1.5f, std::max(-0.5f, halfBelow)); // NaN: -0.5
        const float shifted = h + roundingShift;
        std::uint32_t bits;
        std::memcpy(&bits, &shifted, sizeof bits);
        const auto i = bits & std::uint32_t(numPoints - 1);
        const auto& p = points[i];
        const auto& q = scaled[i];
        const float fraction = (h + 0.5f) - (shifted - roundingShift);
        return {p.value + fraction * p.step, (addend + q.value) + fraction * q.step};
    }

private:
    struct Point
    {
        float value, step;
    };

    static_assert((numPoints & (numPoints - 1)) == 0, "the lookup masks the index");
    std::array<Point, numPoints> points, scaled;
    float factor = 1.0f;
};
