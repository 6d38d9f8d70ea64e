#include "FastLadderFilter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using Mode = juce::dsp::LadderFilterMode;

/** Low-passed noise, a low tone and a full-scale burst every second, different on each channel. */
std::vector<std::vector<float>> testSignal(int numChannels, int length, double sampleRate)
{
    std::mt19937 generator(11);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<std::vector<float>> signal((size_t)numChannels);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float smooth = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            smooth = 0.99f * smooth + 0.1f * noise(generator);
            const auto tone = (float)std::sin(2.0 * juce::MathConstants<double>::pi *
                                              (70.0 + 40.0 * channel) * i / sampleRate);
            const bool burst = i % (int)sampleRate < 100;
            signal[(size_t)channel].push_back(smooth + 0.3f * tone + (burst ? 0.9f : 0.0f));
        }
    }

    return signal;
}

struct Setting
{
    Mode mode;
    float cutoffHz, resonance;
    float drive = 1.2f; // the framework's default
};

using Signal = std::vector<std::vector<float>>;

/** Filters the signal in place in blocks of the given sizes in turn, with the setting changed to
    `later` at the middle sample (a block that crosses it is cut there), so that it glides there. */
template <class Filter>
void run(Filter& filter, Signal& signal, double sampleRate, Setting first, Setting later,
         const std::vector<int>& blockSizes)
{
    const int numChannels = (int)signal.size();
    const int length = (int)signal[0].size();
    filter.prepare({sampleRate, 4096, (juce::uint32)numChannels});
    filter.setMode(first.mode);

    const auto apply = [&filter](const Setting& s)
    {
        filter.setCutoffFrequencyHz(s.cutoffHz);
        filter.setResonance(s.resonance);
        filter.setDrive(s.drive);
    };

    apply(first);

    for (int start = 0, turn = 0; start < length; ++turn)
    {
        int n = std::min(blockSizes[(size_t)turn % blockSizes.size()], length - start);

        if (start == length / 2)
            apply(later);
        else if (start < length / 2 && start + n > length / 2)
            n = length / 2 - start;

        std::vector<float*> channels;

        for (auto& samples : signal)
            channels.push_back(samples.data() + start);

        juce::dsp::AudioBlock<float> block(channels.data(), (size_t)numChannels, (size_t)n);
        filter.process(juce::dsp::ProcessContextReplacing<float>(block));
        start += n;
    }
}

/** The largest difference between the framework's filter and ours over the signal, run in blocks
    of varying size, with the setting changed to `later` halfway (so that both glide to it). */
float largestDifference(double sampleRate, int numChannels, Setting first, Setting later, double seconds)
{
    const int length = (int)(seconds * sampleRate);
    auto framework = testSignal(numChannels, length, sampleRate);
    auto ours = framework;
    const std::vector<int> blockSizes{512, 1, 37, 4096, 2, 1000};

    juce::dsp::LadderFilter<float> reference;
    FastLadderFilter filter;
    run(reference, framework, sampleRate, first, later, blockSizes);
    run(filter, ours, sampleRate, first, later, blockSizes);

    float largest = 0.0f;

    for (size_t channel = 0; channel < framework.size(); ++channel)
        for (size_t i = 0; i < framework[channel].size(); ++i)
            largest = std::max(largest, std::abs(framework[channel][i] - ours[channel][i]));

    return largest;
}

// The framework's filter within float rounding: the stages' sums in another order, whose rounding
// the feedback carries on, keep the output within 1e-4 of full scale over ten seconds (measured:
// up to 1e-5 at 48 kHz, 2.5e-5 at 384 kHz). That is far inside the framework's own
// single-precision error: its filter in double precision differs from it by 1e-4 to 4e-3 at
// 48 kHz and by 0.28 at 384 kHz. A stage in the wrong order, a coefficient off in its fourth digit
// or a lost glide differs by far more.
TEST(FastLadderFilter, GivesTheFrameworksLadderFilterWithinFloatRounding)
{
    const struct
    {
        const char* name;
        double sampleRate;
        int numChannels;
        Setting first, later;
    } cases[] = {
        // The side chain's high-pass at its five settings, and gliding between them.
        {"30 Hz", 48000.0, 1, {Mode::HPF24, 30.0f, 0.1f}, {Mode::HPF24, 185.0f, 1.0f}},
        {"60 Hz", 48000.0, 1, {Mode::HPF24, 60.0f, 0.3f}, {Mode::HPF24, 60.0f, 0.3f}},
        {"105 Hz", 48000.0, 2, {Mode::HPF24, 105.0f, 0.5f}, {Mode::HPF24, 105.0f, 0.5f}},
        {"125 Hz", 48000.0, 1, {Mode::HPF24, 125.0f, 0.7f}, {Mode::HPF24, 30.0f, 0.1f}},
        {"185 Hz", 48000.0, 2, {Mode::HPF24, 185.0f, 1.0f}, {Mode::HPF24, 185.0f, 1.0f}},
        // The rates a host may run at.
        {"8 kHz", 8000.0, 1, {Mode::HPF24, 185.0f, 1.0f}, {Mode::HPF24, 30.0f, 0.1f}},
        {"384 kHz", 384000.0, 1, {Mode::HPF24, 30.0f, 0.1f}, {Mode::HPF24, 185.0f, 1.0f}},
        // The other modes, below self-oscillation.
        {"LPF12", 48000.0, 2, {Mode::LPF12, 2000.0f, 0.5f}, {Mode::LPF12, 500.0f, 0.2f}},
        {"HPF12", 48000.0, 1, {Mode::HPF12, 300.0f, 0.5f}, {Mode::HPF12, 300.0f, 0.5f}},
        {"BPF12", 48000.0, 1, {Mode::BPF12, 800.0f, 0.6f}, {Mode::BPF12, 800.0f, 0.6f}},
        {"LPF24", 48000.0, 2, {Mode::LPF24, 1000.0f, 0.5f}, {Mode::LPF24, 4000.0f, 0.3f}},
        {"BPF24", 48000.0, 1, {Mode::BPF24, 600.0f, 0.5f}, {Mode::BPF24, 600.0f, 0.5f}},
        // More drive: the input into the table's clamped ends, the feedback's scale changed.
        {"drive 4", 48000.0, 1, {Mode::HPF24, 60.0f, 0.8f, 4.0f}, {Mode::HPF24, 60.0f, 0.8f, 4.0f}},
    };

    for (const auto& c : cases)
        EXPECT_LT(largestDifference(c.sampleRate, c.numChannels, c.first, c.later, 10.0), 1.0e-4f) << c.name;
}
// The framework's filter works sample by sample, so a host's block lengths never change what it
// gives; ours carries its settled computation over from block to block, to give the same.
TEST(FastLadderFilter, GivesTheSameSamplesInBlocksOfAnyLength)
{
    const struct
    {
        const char* name;
        Setting first, later;
    } cases[] = {
        {"settled", {Mode::HPF24, 105.0f, 0.5f}, {Mode::HPF24, 105.0f, 0.5f}},
        {"gliding", {Mode::HPF24, 30.0f, 0.1f}, {Mode::HPF24, 185.0f, 1.0f}},
        {"drive changed", {Mode::HPF24, 60.0f, 0.3f}, {Mode::HPF24, 60.0f, 0.3f, 3.0f}},
        {"LPF12, gliding", {Mode::LPF12, 2000.0f, 0.5f}, {Mode::LPF12, 500.0f, 0.2f}},
    };
    const std::vector<int> blockSizes[] = {{512}, {1, 37, 4096, 2, 1000}, {64, 65, 63}};
    const double sampleRate = 48000.0;

    for (const auto& c : cases)
    {
        const auto input = testSignal(2, 48000, sampleRate);
        std::vector<Signal> outputs;

        for (const auto& sizes : blockSizes)
        {
            FastLadderFilter filter;
            outputs.push_back(input);
            run(filter, outputs.back(), sampleRate, c.first, c.later, sizes);
        }

        EXPECT_EQ(outputs[1], outputs[0]) << c.name;
        EXPECT_EQ(outputs[2], outputs[0]) << c.name;
    }
}
} // namespace
