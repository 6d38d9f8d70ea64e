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
};

/** The largest difference between the framework's filter and ours over the signal, run in blocks
    of varying size, with the setting changed to `later` halfway (so that both glide to it). */
float largestDifference(double sampleRate, int numChannels, Setting first, Setting later, double seconds)
{
    const int length = (int)(seconds * sampleRate);
    auto framework = testSignal(numChannels, length, sampleRate);
    auto ours = framework;

    juce::dsp::LadderFilter<float> reference;
    FastLadderFilter filter;
    const juce::dsp::ProcessSpec spec{sampleRate, 4096, (juce::uint32)numChannels};
    reference.prepare(spec);
    filter.prepare(spec);

    const auto apply = [](auto& f, const Setting& s)
    {
        f.setMode(s.mode);
        f.setCutoffFrequencyHz(s.cutoffHz);
        f.setResonance(s.resonance);
    };

    apply(reference, first);
    apply(filter, first);
    const int blockSizes[] = {512, 1, 37, 4096, 2, 1000};

    for (int start = 0, turn = 0; start < length; ++turn)
    {
        const int n = std::min(blockSizes[turn % 6], length - start);

        if (start < length / 2 && start + n >= length / 2)
        {
            reference.setCutoffFrequencyHz(later.cutoffHz);
            reference.setResonance(later.resonance);
            filter.setCutoffFrequencyHz(later.cutoffHz);
            filter.setResonance(later.resonance);
        }

        std::vector<float*> a, b;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            a.push_back(framework[(size_t)channel].data() + start);
            b.push_back(ours[(size_t)channel].data() + start);
        }

        juce::dsp::AudioBlock<float> blockA(a.data(), (size_t)numChannels, (size_t)n);
        juce::dsp::AudioBlock<float> blockB(b.data(), (size_t)numChannels, (size_t)n);
        reference.process(juce::dsp::ProcessContextReplacing<float>(blockA));
        filter.process(juce::dsp::ProcessContextReplacing<float>(blockB));
        start += n;
    }

    float largest = 0.0f;

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < length; ++i)
            largest = std::max(
                largest, std::abs(framework[(size_t)channel][(size_t)i] - ours[(size_t)channel][(size_t)i]));

    return largest;
}

// The framework's filter within float rounding: the last stage's sum in another order, whose
// rounding the feedback carries on, keeps the output within 1e-4 of full scale over ten seconds
// (measured: up to 7e-6 at 48 kHz, 5e-5 at 384 kHz). That is far inside the framework's own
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
    };

    for (const auto& c : cases)
        EXPECT_LT(largestDifference(c.sampleRate, c.numChannels, c.first, c.later, 10.0), 1.0e-4f) << c.name;
}
} // namespace
