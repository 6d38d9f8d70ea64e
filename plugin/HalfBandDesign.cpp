#include "HalfBandDesign.h"

#include <cmath>
#include <complex>

namespace HalfBandDesign
{
namespace
{
constexpr double pi = 3.141592653589793238;
constexpr double twoPi = 2.0 * pi;

/** A polynomial in z^-1 with single-precision coefficients, lowest power first. */
using Polynomial = std::vector<float>;

/** The product, each coefficient summed from the lowest power of the first factor up. */
Polynomial product(const Polynomial& a, const Polynomial& b)
{
    const auto sizeA = static_cast<int>(a.size());
    const auto sizeB = static_cast<int>(b.size());
    const auto larger = sizeA > sizeB ? sizeA : sizeB;
    Polynomial result;

    for (int i = 0; i < sizeA + sizeB - 1; ++i)
    {
        float value = 0.0f;

        for (int j = 0; j < larger; ++j)
            if (j < sizeA && i - j >= 0 && i - j < sizeB)
                value = value + a[static_cast<size_t>(j)] * b[static_cast<size_t>(i - j)];

        result.push_back(value);
    }

    return result;
}

Polynomial sum(const Polynomial& a, const Polynomial& b)
{
    if (a.size() < b.size())
        return sum(b, a);

    auto result = a;

    for (size_t i = 0; i < b.size(); ++i)
        result[i] += b[i];

    return result;
}

/** Multiplies by the allpass section (alpha + z^-2) / (1 + alpha z^-2). */
void multiplyBySection(Polynomial& numerator, Polynomial& denominator, float alpha)
{
    numerator = product(numerator, {alpha, 0.0f, 1.0f});
    denominator = product(denominator, {1.0f, 0.0f, alpha});
}

/** The filter's delay at low frequencies: the phase of its transfer function, written out as one
    ratio of polynomials in single precision, at 1e-4 of the sample rate, over that angle. */
float latencyOf(const Filter& filter)
{
    Polynomial directNumerator{1.0f}, directDenominator{1.0f};
    Polynomial delayedNumerator{1.0f}, delayedDenominator{1.0f};

    for (const float alpha : filter.direct)
        multiplyBySection(directNumerator, directDenominator, alpha);

    // The delayed branch begins with its delay of one sample.
    delayedNumerator = product(delayedNumerator, {0.0f, 1.0f});
    delayedDenominator = product(delayedDenominator, {1.0f, 0.0f});

    for (const float alpha : filter.delayed)
        multiplyBySection(delayedNumerator, delayedDenominator, alpha);

    const auto numerator =
        sum(product(directNumerator, delayedDenominator), product(delayedNumerator, directDenominator));
    const auto denominator = product(directDenominator, delayedDenominator);
    const float inversion = 1.0f / denominator[0];

    std::vector<float> coefficients;

    for (const float b : numerator)
        coefficients.push_back(b * inversion);

    for (size_t i = 1; i < denominator.size(); ++i)
        coefficients.push_back(denominator[i] * inversion);

    const size_t order = (coefficients.size() - 1) / 2;

    // Read at run time, so that the compiler evaluates nothing below with its own mathematics.
    const volatile double frequencyStore = 0.0001;
    const double frequency = frequencyStore;
    const double sampleRate = 1.0;

    constexpr std::complex<double> j(0, 1);
    std::complex<double> sumAbove = 0.0, sumBelow = 0.0, factor = 1.0;
    const std::complex<double> jw = std::exp(-twoPi * frequency * j / sampleRate);

    for (size_t n = 0; n <= order; ++n)
    {
        sumAbove += static_cast<double>(coefficients[n]) * factor;
        factor *= jw;
    }

    sumBelow = 1.0;
    factor = jw;

    for (size_t n = order + 1; n <= 2 * order; ++n)
    {
        sumBelow += static_cast<double>(coefficients[n]) * factor;
        factor *= jw;
    }

    const double phase = std::arg(sumAbove / sumBelow);
    return static_cast<float>(-phase / (frequency * twoPi));
}
} // namespace

Filter design(float transitionWidth, float stopbandDecibels)
{
    // Read at run time: the design must use the same library functions whatever the arguments.
    const volatile float widthStore = transitionWidth;
    const volatile float stopbandStore = stopbandDecibels;
    const float width = widthStore;
    const float stopband = stopbandStore;

    const double wt = twoPi * width;
    const double ds = stopband > -300.0f ? std::pow(10.0f, stopband * 0.05f) : 0.0f;

    const auto k = std::pow(std::tan((pi - wt) / 4), 2.0);
    const auto kp = std::sqrt(1.0 - k * k);
    const auto e = (1 - std::sqrt(kp)) / (1 + std::sqrt(kp)) * 0.5;
    const auto q = e + 2 * std::pow(e, 5.0) + 15 * std::pow(e, 9.0) + 150 * std::pow(e, 13.0);

    const auto k1 = ds * ds / (1 - ds * ds);
    auto n = static_cast<int>(std::lround(std::ceil(std::log(k1 * k1 / 16) / std::log(q))));

    if (n % 2 == 0)
        ++n;

    if (n == 1)
        n = 3;

    const int numCoefficients = (n - 1) / 2;
    std::vector<double> alphas;

    for (int i = 1; i <= numCoefficients; ++i)
    {
        double num = 0.0;
        double delta = 1.0;
        int m = 0;

        while (std::abs(delta) > 1e-100)
        {
            delta = std::pow(-1, m) * std::pow(q, m * (m + 1)) * std::sin((2 * m + 1) * pi * i / (double)n);
            num += delta;
            m++;
        }

        num *= 2 * std::pow(q, 0.25);

        double den = 0.0;
        delta = 1.0;
        m = 1;

        while (std::abs(delta) > 1e-100)
        {
            delta = std::pow(-1, m) * std::pow(q, m * m) * std::cos(m * twoPi * i / (double)n);
            den += delta;
            ++m;
        }

        den = 1 + 2 * den;

        const auto wi = num / den;
        const auto api = std::sqrt((1 - wi * wi * k) * (1 - wi * wi / k)) / (1 + wi * wi);

        alphas.push_back((1 - api) / (1 + api));
    }

    // The coefficients alternate between the branches, the first to the direct one.
    Filter filter;

    for (size_t i = 0; i < alphas.size(); ++i)
        (i % 2 == 0 ? filter.direct : filter.delayed).push_back(static_cast<float>(alphas[i]));

    filter.latency = latencyOf(filter);
    return filter;
}

Stage maximumQualityStage(int index)
{
    // The first stage, which works next to the audio band, has the narrowest transitions; each
    // later one is 10 dB stricter, as its images lie further from the band.
    const float widthScale = index == 0 ? 0.5f : 1.0f;
    const auto n = static_cast<float>(index);
    return {design(0.10f * widthScale, -90.0f + 10.0f * n), design(0.12f * widthScale, -75.0f + 10.0f * n)};
}

float maximumQualityLatency(int numStages)
{
    float latency = 0.0f;
    int order = 1;

    for (int index = 0; index < numStages; ++index)
    {
        const auto stage = maximumQualityStage(index);
        float stageLatency = stage.up.latency;
        stageLatency += stage.down.latency;

        // A stage's delay counts in samples of its own rate.
        order *= 2;
        latency += stageLatency / static_cast<float>(order);
    }

    return latency;
}
} // namespace HalfBandDesign
