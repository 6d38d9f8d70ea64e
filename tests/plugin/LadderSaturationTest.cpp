#include "LadderSaturation.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** The framework ladder filter's own table. */
const juce::dsp::LookupTableTransform<float> framework{[](float x) { return std::tanh(x); }, -5.0f, 5.0f,
                                                       128};

/** Every point, the spans between them in steps of a thousandth, and beyond both ends. */
std::vector<float> inputs()
{
    std::vector<float> x{-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};

    for (int i = 0; i < LadderSaturation::numPoints; ++i)
        x.push_back(juce::jmap(float(i), 0.0f, float(LadderSaturation::numPoints - 1), -5.0f, 5.0f));

    for (int i = -6000; i <= 6000; ++i)
        x.push_back(float(i) * 0.001f);

    return x;
}

TEST(LadderSaturation, GivesTheFrameworksTableBitForBit)
{
    const LadderSaturation saturation;

    for (const float x : inputs())
        ASSERT_EQ(saturation(x), framework.processSample(x)) << "at " << x;

    // The framework's clamp lets NaN through to an index outside its table; ours ends at -5.
    EXPECT_EQ(saturation(std::numeric_limits<float>::quiet_NaN()), framework.processSample(-5.0f));
}

// The feedback's lookup takes the table index less a half, and adds the scaled saturation to an
// addend. Its fraction comes from another rounding, so at a whole index it may take the end of
// the span below: within one unit in the last place of 1 (the largest value) of the framework's.
TEST(LadderSaturation, AtAnIndexGivesTheFrameworksTableWithinRoundingAndItsScaledValue)
{
    LadderSaturation saturation;
    const float unitAtOne = std::numeric_limits<float>::epsilon();
    const float addend = 40.0f;

    for (const float factor : {1.0f, -3.5f, 0.25f}) // each replaces the one before
    {
        saturation.setFactor(factor);

        for (const float x : inputs())
        {
            const float index = LadderSaturation::indexScale() * juce::jlimit(-5.0f, 5.0f, x) +
                                LadderSaturation::indexOffset();
            const float expected = framework.processSample(x);
            const auto result = saturation.atIndexLessHalf(index - 0.5f, addend);

            ASSERT_NEAR(result.plain, expected, unitAtOne) << "at " << x;
            // Three roundings of sums below 64, each within half a unit there (2^-18).
            ASSERT_NEAR(result.scaledPlusAddend, addend + factor * expected, 3.0f * 0x1.0p-18f)
                << "at " << x << " times " << factor;
        }
    }

    // Beyond the table, its ends; NaN takes the first point.
    const float ends[][2] = {
        {-1.0e6f, -5.0f}, {1.0e6f, 5.0f}, {std::numeric_limits<float>::quiet_NaN(), -5.0f}};

    for (const auto& [halfBelow, x] : ends)
        EXPECT_NEAR(saturation.atIndexLessHalf(halfBelow, 0.0f).plain, framework.processSample(x), unitAtOne)
            << "at index " << halfBelow;
}
} // namespace
