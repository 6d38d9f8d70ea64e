#include "Coefficient.h"
#include "EngineTestSupport.h"
#include "FastMath.h"

#include <limits>

namespace
{

using namespace Wendrake;

/** Largest error of a lane function against the double-precision value, over a sweep of x. */
template <typename Fast, typename Exact>
double largestError(double from, double to, double step, Fast fast, Exact exact, bool relative)
{
    double largest = 0;
    for (double u = from; u <= to; u += step)
    {
        const float x = float(u);
        const double expected = exact(double(x));
        const double error = std::abs(double(fast(x)) - expected);
        largest = std::max(largest,
                           relative ? error / std::abs(expected) : error / std::max(1.0, std::abs(expected)));
    }
    return largest;
}

TEST(FastMathTest, LaneFunctionsStayWithinTwoUnitsInTheLastPlace)
{
    // Over the whole float range of each: 2.4e-7 is about two units in the last place.
    const double log10Error = largestError(
        -37.9, 38.5, 1e-4, [](float u) { return FastMath::log10(float(std::pow(10.0f, u))); },
        [](double u) { return std::log10(double(float(std::pow(10.0f, float(u))))); }, false);
    const double pow10Error = largestError(
        -37.5, 38.0, 1e-4, [](float x) { return FastMath::pow10(x); },
        [](double x) { return std::pow(10.0, x); }, true);
    const double expError = largestError(
        -87.0, 0.0, 1e-4, [](float x) { return FastMath::expOfNonPositive(FastMath::splat(x))[0]; },
        [](double x) { return std::exp(x); }, true);

    EXPECT_LT(log10Error, 2.4e-7);
    EXPECT_LT(pow10Error, 2.4e-7);
    EXPECT_LT(expError, 2.4e-7);
    EXPECT_EQ(FastMath::pow10(0.0f), 1.0f);
    EXPECT_EQ(FastMath::pow10(-0.0f), 1.0f);
    EXPECT_EQ(FastMath::log10(1.0f), 0.0f);
    EXPECT_EQ(FastMath::log10(std::numeric_limits<float>::infinity()),
              std::numeric_limits<float>::infinity());
}

TEST(FastMathTest, ReleaseCoefficientKeepsTheRulesValueAtEveryEngineRate)
{
    // Automatic release times at every engine rate of the plug-in: the faster exponential may
    // round 1 - e^x one step of 2^-24 away from the rule's value, rarely.
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f, 768000.0f})
    {
        int differing = 0, count = 0;
        for (float timeMs = 100.0f; timeMs <= 2400.0f; timeMs += 0.37f, ++count)
        {
            const float fast = FastMath::onePoleCoefficient(timeMs, rate, logConstant99Percent<float>);
            const float rule = onePoleCoefficient(timeMs, rate, logConstant99Percent<float>);
            differing += fast != rule;
            ASSERT_LE(std::abs(double(fast) - double(rule)), 0x1p-24) << timeMs << " ms at " << rate << " Hz";
        }
        EXPECT_LT(differing, count / 100) << rate << " Hz";
    }
    EXPECT_EQ(FastMath::onePoleCoefficient(0.0f, 48000.0f, logConstant99Percent<float>), 1.0f);
}

} // namespace
