/*
 * Checks the StereoBiquad designs against the cookbook magnitude responses. Both channels share
 * coefficients but keep separate state. A redesign keeps the state, while a new rate clears it and
 * redesigns. Parameters that cannot be designed leave the coefficients as they were.
 */
#include "EngineTestSupport.h"
#include "StereoBiquad.h"

#include <complex>

namespace
{

using Wendrake::BiquadChannel;
using Wendrake::BiquadType;
using Wendrake::StereoBiquad;

const double pi = 3.14159265358979323846;

// Evaluates H at z⁻¹ = e^{-jω}, with ω = 2πf/fs, taking a0 as already normalised to 1. At 0 Hz, z1
// is 1, so the result is (b0+b1+b2)/(1+a1+a2).
double responseDb(const BiquadChannel& c, double frequency, double sampleRate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const auto numerator = c.b0 + c.b1 * z1 + c.b2 * z2;
    const auto denominator = 1.0 + c.a1 * z1 + c.a2 * z2;
    return 20.0 * std::log10(std::abs(numerator / denominator));
}

template <typename T>
class StereoBiquadTest : public ::testing::Test
{
protected:
    // The fixture filter is built without a rate. The tests treat it as designed for 44100 Hz.
    StereoBiquad<T> highPass{BiquadType::HighPass, T(20), T(0.5), T(0)};
};
TYPED_TEST_SUITE(StereoBiquadTest, EngineTest::SampleTypes);

TYPED_TEST(StereoBiquadTest, EveryTypeHasItsCookbookResponse)
{
    using T = TypeParam;
    const double nyquist = 22050.0;
    // A cookbook high-pass or low-pass has magnitude Q at its corner, so Q = 2/3 gives about -3.52
    // dB.
    const double atTwoThirdsQ = 20.0 * std::log10(2.0 / 3.0); // q 0.5: two octaves, Q = 2/3

    struct Case
    {
        const char* name;
        BiquadType type;
        double frequency, q, gainDb, probeHz, expectedDb;
    };
    // A shelf reaches half its gain in dB at its corner, so 6 dB gives 3 and -6 dB gives -3. A
    // peak has its full gain at its centre and 0 dB at DC.
    const Case cases[] = {
        {"high-pass at Nyquist", BiquadType::HighPass, 20, 0.5, 0, nyquist, 0},
        {"high-pass at its frequency", BiquadType::HighPass, 20, 0.5, 0, 20, atTwoThirdsQ},
        {"low-pass at DC", BiquadType::LowPass, 1000, 0.5, 0, 0, 0},
        {"low-pass at its frequency", BiquadType::LowPass, 1000, 0.5, 0, 1000, atTwoThirdsQ},
        {"peak at its frequency", BiquadType::Peak, 1000, 0.5, 6, 1000, 6},
        {"peak at DC", BiquadType::Peak, 1000, 0.5, 6, 0, 0},
        {"low shelf at DC", BiquadType::LowShelf, 200, 5, 6, 0, 6},
        {"low shelf at its frequency", BiquadType::LowShelf, 200, 5, 6, 200, 3},
        {"low shelf at Nyquist", BiquadType::LowShelf, 200, 5, 6, nyquist, 0},
        {"high shelf at Nyquist", BiquadType::HighShelf, 5000, 5, -6, nyquist, -6},
        {"high shelf at its frequency", BiquadType::HighShelf, 5000, 5, -6, 5000, -3},
        {"high shelf at DC", BiquadType::HighShelf, 5000, 5, -6, 0, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const StereoBiquad<T> filter(c.type, T(c.frequency), T(c.q), T(c.gainDb));
        EXPECT_NEAR(responseDb(filter.channels[0], c.probeHz, 44100.0), c.expectedDb, 0.02);
        // Only b0 and a2 are compared between the channels, as a sign that both share one design.
        EXPECT_EQ(filter.channels[1].b0, filter.channels[0].b0);
        EXPECT_EQ(filter.channels[1].a2, filter.channels[0].a2);
    }
}

TYPED_TEST(StereoBiquadTest, ShelfSlopeFollowsTheMappedQ)
{
    using T = TypeParam;
    const double w0 = 2.0 * pi * 300.0 / 44100.0;
    const double A = std::pow(10.0, 9.0 / 40.0);

    for (const double q : {0.2, 3.0, 12.0})
    {
        SCOPED_TRACE(q);
        // Maps q linearly from 0.2–12 onto 0.3–1.5. For example, q = 3 gives 0.3 + 2.8/11.8·1.2 ≈
        // 0.585, which then sets the shelf Q through the sinh form.
        const double mapped = (q - 0.2) / 11.8 * 1.2 + 0.3;
        const double shelfQ = 1.0 / (2.0 * std::sinh(std::log(2.0) / 2.0 / mapped));
        const double alpha = std::sin(w0) / (2.0 * shelfQ);
        const double a0 = (A + 1) + (A - 1) * std::cos(w0) + 2 * std::sqrt(A) * alpha;
        const double a2 = (A + 1) + (A - 1) * std::cos(w0) - 2 * std::sqrt(A) * alpha;

        const StereoBiquad<T> shelf(BiquadType::LowShelf, T(300), T(q), T(9));
        EXPECT_NEAR(shelf.channels[0].a2, a2 / a0, 1e-6);
    }
}

TYPED_TEST(StereoBiquadTest, HighPassBlocksDcAndPassesNyquist)
{
    using T = TypeParam;
    const auto& c = this->highPass.channels[0];
    // The numerator sum is the gain at DC and must be zero. Putting z = -1 gives the gain at
    // Nyquist, which must be 1.
    EXPECT_NEAR(c.b0 + c.b1 + c.b2, 0.0, 1e-7);
    EXPECT_NEAR((c.b0 - c.b1 + c.b2) / (T(1) - c.a1 + c.a2), 1.0, 1e-6);

    T y = 0;
    // Channel 0 gets a constant 1 for a second and must decay to near 0. Channel 1 gets an
    // alternating ±1, the Nyquist tone, and must pass it at unit size.
    for (int i = 0; i < EngineTest::oneSecond; ++i)
        y = this->highPass.process(0, T(1));
    EXPECT_NEAR(y, 0.0, 1e-3);

    for (int i = 0; i < 1000; ++i)
        y = this->highPass.process(1, i % 2 == 0 ? T(1) : T(-1));
    EXPECT_NEAR(std::abs(y), 1.0, 1e-3);
}

TYPED_TEST(StereoBiquadTest, RedesignKeepsTheStateAndANewRateClearsIt)
{
    using T = TypeParam;
    auto& filter = this->highPass;
    for (int i = 0; i < 10; ++i)
    {
        filter.process(0, T(0.5));
        filter.process(1, T(-0.25));
    }
    // Copies both channels, coefficients and state, before the redesign.
    const auto before = filter.channels;

    filter.frequency = T(185);
    filter.updateCoefficients();
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(filter.channels[i].a1, before[i].a1);
        EXPECT_EQ(filter.channels[i].x1, before[i].x1);
        EXPECT_EQ(filter.channels[i].x2, before[i].x2);
        EXPECT_EQ(filter.channels[i].y1, before[i].y1);
        EXPECT_EQ(filter.channels[i].y2, before[i].y2);
    }

    // The new rate must zero all four state values and give the same coefficients as a filter
    // built fresh at 185 Hz and 48000 Hz.
    filter.setRateAndClear(48000.0f);
    const StereoBiquad<T> fresh(BiquadType::HighPass, T(185), T(0.5), T(0), 48000.0f);
    for (const auto& channel : filter.channels)
    {
        EXPECT_EQ(channel.x1, T(0));
        EXPECT_EQ(channel.x2, T(0));
        EXPECT_EQ(channel.y1, T(0));
        EXPECT_EQ(channel.y2, T(0));
        EXPECT_EQ(channel.a1, fresh.channels[0].a1);
        EXPECT_EQ(channel.b0, fresh.channels[0].b0);
    }
}

TYPED_TEST(StereoBiquadTest, UndesignableParametersKeepThePreviousCoefficients)
{
    using T = TypeParam;
    auto& filter = this->highPass;
    const auto designed = filter.channels[0];

    // A zero rate cannot be designed, so the 20 Hz coefficients stay.
    filter.setRateAndClear(0.0f);
    EXPECT_EQ(filter.channels[0].a1, designed.a1);

    filter.setRateAndClear(44100.0f);
    filter.type = static_cast<BiquadType>(9);
    filter.frequency = T(1000);
    // A type with no design keeps the old coefficients, even though the frequency has moved to
    // 1000 Hz.
    filter.updateCoefficients();
    EXPECT_EQ(filter.channels[0].a1, designed.a1);
    EXPECT_EQ(filter.channels[0].b0, designed.b0);
}

} // namespace
