// Nanoseconds per sample of the side chain's 24 dB high-pass, on one channel at 48 kHz in blocks
// of 512, at the "Freq" knob's lowest and highest setting: the framework's ladder filter against
// ours (FastLadderFilter), which computes its feedback path in fewer dependent steps.

#include "FastLadderFilter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 512;

template <class Filter>
void run(benchmark::State& state)
{
    const bool highest = state.range(0) != 0;
    Filter filter;
    filter.prepare({48000.0, (juce::uint32)blockSize, 1});
    filter.setMode(juce::dsp::LadderFilterMode::HPF24);
    filter.setCutoffFrequencyHz(highest ? 185.0f : 30.0f);
    filter.setResonance(highest ? 1.0f : 0.1f);

    std::mt19937 generator(2);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> input(blockSize), samples(blockSize);

    for (auto& x : input)
        x = noise(generator);

    for (auto _ : state)
    {
        samples = input;
        float* channels[] = {samples.data()};
        juce::dsp::AudioBlock<float> block(channels, 1, blockSize);
        filter.process(juce::dsp::ProcessContextReplacing<float>(block));
        benchmark::DoNotOptimize(samples.data());
    }

    state.counters["ns/sample"] = benchmark::Counter(
        double(state.iterations()) * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Framework_SideChainLadder(benchmark::State& state)
{
    run<juce::dsp::LadderFilter<float>>(state);
}

void Ours_SideChainLadder(benchmark::State& state)
{
    run<FastLadderFilter>(state);
}
} // namespace

BENCHMARK(Framework_SideChainLadder)->Arg(0)->Arg(1)->ArgName("highest");
BENCHMARK(Ours_SideChainLadder)->Arg(0)->Arg(1)->ArgName("highest");
