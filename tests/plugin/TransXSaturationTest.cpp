#include "TransXSaturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace
{
/** Denormal numbers as IEEE 754 has them, whatever an earlier test of this process left set (the
    engine leaves flush-to-zero and denormals-are-zero on). */
class TransXSaturation : public testing::Test
{
#if defined(__SSE__) || defined(_M_X64)
protected:
    void SetUp() override
    {
        savedMode = _mm_getcsr();
        _mm_setcsr(savedMode & ~0x8040u); // flush-to-zero (bit 15) and denormals-are-zero (bit 6) off
    }

    void TearDown() override
    {
        _mm_setcsr(savedMode);
    }

private:
    unsigned savedMode = 0;
#endif
};

std::uint32_t bitsOf(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float fromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

/** Units in the last place between two finite floats of the same sign (or zeros). */
std::uint32_t ulpsBetween(float a, float b)
{
    const auto x = bitsOf(std::abs(a)), y = bitsOf(std::abs(b));
    return x > y ? x - y : y - x;
}

/** Every float from 0 to the largest, with a stride that still visits every binade densely, and
    its negative. */
template <class Check>
void forFloatsAcrossTheRange(Check&& check)
{
    constexpr std::uint32_t stride = 97;

    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += stride)
    {
        check(fromBits(bits));
        check(-fromBits(bits));
    }

    check(std::numeric_limits<float>::max());
    check(-std::numeric_limits<float>::max());
}

// Within 2 units in the last place of the correctly rounded arctangent over the whole float
// range: the double-precision std::atan rounded to float stands for the exact value.
TEST_F(TransXSaturation, ArctangentIsWithinTwoUlpsOfTheExactValueOverAllFloats)
{
    std::uint32_t largest = 0, largestOfStd = 0;
    float worst = 0.0f;

    forFloatsAcrossTheRange(
        [&](float x)
        {
            const float exact = static_cast<float>(std::atan(static_cast<double>(x)));
            const float ours = fastArctangent(x);
            ASSERT_EQ(std::signbit(ours), std::signbit(x)) << x;
            const auto ulps = ulpsBetween(ours, exact);

            if (ulps > largest)
            {
                largest = ulps;
                worst = x;
            }

            largestOfStd = std::max(largestOfStd, ulpsBetween(ours, std::atan(x)));
        });

    EXPECT_LE(largest, 2u) << "at " << worst;
    EXPECT_LE(largestOfStd, 3u);
}

TEST_F(TransXSaturation, ArctangentAtZerosDenormalsInfinitiesAndNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();

    // Exactly the same bits as std::atan, signs of zero included.
    for (const float x : {0.0f, -0.0f, denormal, -denormal, 3.0f * denormal, 1.0e-39f, -1.0e-39f,
                          std::numeric_limits<float>::min(), 1.0e-20f, inf, -inf})
        EXPECT_EQ(bitsOf(fastArctangent(x)), bitsOf(std::atan(x))) << x;

    EXPECT_TRUE(std::isnan(fastArctangent(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(fastArctangent(-std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(fastArctangent(3.0e38f), 1.57079637f);
    EXPECT_EQ(fastArctangent(-1.0e30f), -1.57079637f);
}

// The saturation as the formula gives it with std::atan, within 2 units in the last place, and
// the block function exactly as the single-sample one, at every block length and position.
TEST_F(TransXSaturation, BlockGivesTheFormulaWithinTwoUlps)
{
    std::vector<float> samples;
    forFloatsAcrossTheRange([&](float x) { samples.push_back(x); });
    samples.insert(samples.end(), {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity()});

    auto block = samples;
    transXSaturate(block.data(), static_cast<int>(block.size()));
    std::uint32_t largest = 0;

    for (size_t i = 0; i < samples.size(); ++i)
    {
        const float x = samples[i];
        ASSERT_EQ(bitsOf(block[i]), bitsOf(transXSaturate(x))) << x;
        largest = std::max(largest, ulpsBetween(block[i], 2.0f * (0.63661975f * std::atan(x))));
    }

    EXPECT_LE(largest, 2u);

    // Lengths that leave 0 to 3 samples after the last group of four, and nothing outside the
    // block touched.
    for (int length = 0; length <= 9; ++length)
    {
        std::vector<float> buffer(12, 5.0f);
        transXSaturate(buffer.data() + 1, length);

        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(buffer[(size_t)i], i >= 1 && i <= length ? transXSaturate(5.0f) : 5.0f) << length;
    }

    float nan = std::numeric_limits<float>::quiet_NaN();
    transXSaturate(&nan, 1);
    EXPECT_TRUE(std::isnan(nan));
}
} // namespace
