#include "PinkNoise.h"

#include <array>
#include <cstdint>

namespace tessaryl::bench
{
namespace
{

/** White noise in [-1, 1) from a fixed-seed xorshift generator, so every run and every library
    gives the same numbers. */
class WhiteNoise
{
public:
    explicit WhiteNoise(std::uint64_t seed) : state(seed) {}

    float next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (float)((double)(state >> 11) * 0x1.0p-52 - 1.0);
    }

private:
    std::uint64_t state;
};

/** Paul Kellet's filter from white to pink noise: within 0.05 dB of -3 dB per octave above 10 Hz. */
class PinkFilter
{
public:
    float process(float white)
    {
        b[0] = 0.99886f * b[0] + white * 0.0555179f;
        b[1] = 0.99332f * b[1] + white * 0.0750759f;
        b[2] = 0.96900f * b[2] + white * 0.1538520f;
        b[3] = 0.86650f * b[3] + white * 0.3104856f;
        b[4] = 0.55000f * b[4] + white * 0.5329522f;
        b[5] = -0.7616f * b[5] - white * 0.0168980f;
        const auto pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362f;
        b[6] = white * 0.115926f;
        return pink;
    }

private:
    std::array<float, 7> b{};
};

} // namespace

juce::AudioBuffer<float> stereoPinkNoise(int numSamples, float peakDecibels)
{
    // The filter's slowest pole needs a few thousand samples to settle; those are dropped.
    constexpr int settling = 1 << 14;

    juce::AudioBuffer<float> buffer(2, numSamples);

    for (int channel = 0; channel < 2; ++channel)
    {
        WhiteNoise white(0x9e3779b97f4a7c15ull + (std::uint64_t)channel);
        PinkFilter pink;

        for (int i = 0; i < settling; ++i)
            pink.process(white.next());

        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(channel, i, pink.process(white.next()));
    }

    const auto peak = std::max(buffer.getMagnitude(0, 0, numSamples), buffer.getMagnitude(1, 0, numSamples));
    buffer.applyGain(juce::Decibels::decibelsToGain(peakDecibels) / peak);
    return buffer;
}

} // namespace tessaryl::bench
