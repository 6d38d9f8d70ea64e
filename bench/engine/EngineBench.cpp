// Cost of one stereo frame through the compressor engine, for both precisions, with the
// high-pass off and on and with a fixed and an automatic release.

#include <Wendrake/Vca.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

constexpr int framesPerBlock = 4096;

template <typename T>
struct NoiseBlock
{
    std::vector<T> left, right;

    NoiseBlock()
    {
        std::mt19937 generator(1);
        std::uniform_real_distribution<double> noise(-0.5, 0.5);
        for (int i = 0; i < framesPerBlock; ++i)
        {
            left.push_back(T(noise(generator)));
            right.push_back(T(noise(generator)));
        }
    }
};

/** Runs the noise through one engine per benchmark, a call per frame or (as the plug-in does)
    a call per block. */
template <typename T, bool inBlocks>
void runStereo(benchmark::State& state)
{
    using Vca = Wendrake::Compressor::Vca<T>;
    const bool highPass = state.range(0) != 0;
    const bool autoRelease = state.range(1) != 0;

    const NoiseBlock<T> input;
    std::vector<T> left(framesPerBlock), right(framesPerBlock);

    // Noise near -15 dB RMS against a -30 dB threshold: the engine compresses throughout.
    Vca engine;
    engine.init(48000.0f);
    engine.setAttack(Vca::Ms1);
    engine.setRelease(autoRelease ? Vca::Auto : Vca::Ms300);
    engine.setRatio(Vca::Ratio4);
    engine.setThreshold(T(-30));
    engine.setMakeUp(T(1));
    engine.setHpfFrequency(highPass ? Vca::Hz20 : Vca::Hz60);

    for (auto _ : state)
    {
        left = input.left;
        right = input.right;

        if constexpr (inBlocks)
        {
            engine.processStereoBlock(left.data(), right.data(), nullptr, framesPerBlock);
        }
        else
        {
            for (int i = 0; i < framesPerBlock; ++i)
                engine.processStereo(left[size_t(i)], right[size_t(i)], T(0));
        }

        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }

    if (engine.getGainReduction() >= T(0))
        state.SkipWithError("the engine did not compress");

    state.SetItemsProcessed(state.iterations() * framesPerBlock);
    // Inverted frame rate: seconds per stereo frame, printed with an SI prefix (n = nanoseconds).
    state.counters["time_per_frame"] = benchmark::Counter(
        framesPerBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename T>
void stereoFrames(benchmark::State& state)
{
    runStereo<T, false>(state);
}

template <typename T>
void stereoBlocks(benchmark::State& state)
{
    runStereo<T, true>(state);
}

void arguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"highPass", "autoRelease"});
    for (const int highPass : {0, 1})
        for (const int autoRelease : {0, 1})
            benchmark->Args({highPass, autoRelease});
}

BENCHMARK_TEMPLATE(stereoFrames, float)->Apply(arguments);
BENCHMARK_TEMPLATE(stereoFrames, double)->Apply(arguments);
BENCHMARK_TEMPLATE(stereoBlocks, float)->Apply(arguments);
BENCHMARK_TEMPLATE(stereoBlocks, double)->Apply(arguments);

} // namespace

BENCHMARK_MAIN();
