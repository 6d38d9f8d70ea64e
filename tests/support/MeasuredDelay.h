#pragma once

#include <cmath>
#include <complex>
#include <vector>

/** The delay, in samples, of a linear system whose impulse response is given: its group delay,
    -dphase/domega, averaged over the band [lowHz, highHz]. Measured from the response itself, so
    it checks the latency a plug-in reports without trusting the framework's own figure.

    The default band lies where oversampling filters delay evenly, and above the low frequencies
    where a compressor's own high-pass adds a delay many times larger (22 samples at 100 Hz for a
    20 Hz high-pass), which would swamp the difference between two chains. */
inline double measuredGroupDelay(const std::vector<float>& impulseResponse, double sampleRate,
                                 double lowHz = 300.0, double highHz = 1000.0)
{
    const double twoPi = 2.0 * 3.14159265358979323846;

    const auto response = [&](double hz)
    {
        std::complex<double> sum;
        const double omega = twoPi * hz / sampleRate;

        for (size_t n = 0; n < impulseResponse.size(); ++n)
            sum += static_cast<double>(impulseResponse[n]) * std::polar(1.0, -omega * static_cast<double>(n));

        return sum;
    };

    constexpr int steps = 10;
    const double stepHz = 5.0; // small enough that the phase never wraps between two neighbours
    double sum = 0.0;

    for (int i = 0; i < steps; ++i)
    {
        const double hz = lowHz + (highHz - lowHz) * i / (steps - 1);
        const double phaseStep = std::arg(response(hz + stepHz) / response(hz));
        sum += -phaseStep / (twoPi * stepHz / sampleRate);
    }

    return sum / steps;
}
