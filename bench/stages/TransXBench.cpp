// Nanoseconds per sample of the transX saturation over a block of 4096 (one channel of 512 frames
// at 8x): the formula with the standard library's arctangent, sample by sample, against our
// block function.

#include "TransXSaturation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 4096;

std::vector<float> compressedNoise()
{
    std::mt19937 generator(4);
    std::uniform_real_distribution<float> noise(-1.5f, 1.5f);
    std::vector<float> samples(blockSize);

    for (auto& x : samples)
        x = noise(generator);

    return samples;
}

void countSamples(benchmark::State& state)
{
    state.counters["ns/sample"] = benchmark::Counter(
        double(state.iterations()) * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void StdAtan_TransX(benchmark::State& state)
{
    const auto input = compressedNoise();
    auto samples = input;

    for (auto _ : state)
    {
        samples = input;

        for (auto& x : samples)
            x = 2.0f * (0.63661975f * std::atan(x));

        benchmark::DoNotOptimize(samples.data());
    }

    countSamples(state);
}

void Ours_TransX(benchmark::State& state)
{
    const auto input = compressedNoise();
    auto samples = input;

    for (auto _ : state)
    {
        samples = input;
        transXSaturate(samples.data(), blockSize);
        benchmark::DoNotOptimize(samples.data());
    }

    countSamples(state);
}
} // namespace

BENCHMARK(StdAtan_TransX);
BENCHMARK(Ours_TransX);
