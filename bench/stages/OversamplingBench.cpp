// Nanoseconds per base-rate stereo frame of up- and down-sampling at 2x, 4x and 8x, our
// half-band cascade (HalfBandOversampler) against the framework's (juce::dsp::Oversampling with
// the same filters), in blocks of 512:
//  - Main: the stereo main signal, up and down;
//  - MainDrySideChain: as the processor runs all its paths: the stereo main and dry signals up
//    and down, and the mono side chain up.

#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// Frames per call. Every oversampler is prepared for exactly this many, and each Signal holds
// exactly this many frames per channel.
constexpr int blockSize = 512;

// One block of stereo noise from a fixed seed, so every run and both implementations start from
// the same numbers. Left and right take alternate draws from one generator, so they differ. The
// three Signals in the MainDrySideChain rows share the seed and so start identical.
struct Signal
{
    std::vector<float> left, right;

    Signal()
    {
        std::mt19937 generator(3);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);

        for (int i = 0; i < blockSize; ++i)
        {
            left.push_back(noise(generator));
            right.push_back(noise(generator));
        }
    }
};

/** Frames per second as a counter, so the report reads in ns per frame as well. */
void countFrames(benchmark::State& state)
{
    // kIsRate divides the frame count by the elapsed time, and kInvert turns frames per second
    // into seconds per frame. For example, 1000 iterations of 512 frames in 10 ms give 51.2 M
    // frames/s, which reports as about 19.5 ns per frame.
    state.counters["ns/frame"] = benchmark::Counter(
        double(state.iterations()) * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Framework_Main(benchmark::State& state)
{
    // The argument is the number of 2x half-band stages: 1, 2 and 3 give 2x, 4x and 8x.
    const auto stages = static_cast<size_t>(state.range(0));
    // Two channels, polyphase IIR half-band filters, maximum quality, and no rounding of the
    // latency to a whole sample.
    juce::dsp::Oversampling<float> main(2, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                        true, false);
    // Sizes the internal buffers for blocks of up to 512 samples; this must happen before the
    // first processSamplesUp.
    main.initProcessing(blockSize);
    Signal signal;
    float* channels[] = {signal.left.data(), signal.right.data()};
    juce::dsp::AudioBlock<float> block(channels, 2, blockSize);

    for (auto _ : state)
    {
        // Down-sampling writes back into the same block, so each iteration filters the previous
        // iteration's output. The cost is timed, not the sound.
        auto up = main.processSamplesUp(block);
        benchmark::DoNotOptimize(up.getChannelPointer(0));
        main.processSamplesDown(block);
        benchmark::ClobberMemory();
    }

    countFrames(state);
}

void Ours_Main(benchmark::State& state)
{
    // Takes the same stage count, so each row here lines up with the framework row of the same
    // argument.
    HalfBandOversampler main(static_cast<int>(state.range(0)));
    main.prepare(2, blockSize);
    Signal signal;
    float* channels[] = {signal.left.data(), signal.right.data()};

    for (auto _ : state)
    {
        auto up = main.processUp(channels, 2, blockSize);
        benchmark::DoNotOptimize(up.channels[0]);
        main.processDown(channels, 2, blockSize);
        benchmark::ClobberMemory();
    }

    countFrames(state);
}

void Framework_MainDrySideChain(benchmark::State& state)
{
    const auto stages = static_cast<size_t>(state.range(0));
    const auto make = [stages]
    {
        auto o = std::make_unique<juce::dsp::Oversampling<float>>(
            2, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        o->initProcessing(blockSize);
        return o;
    };
    // Three separate oversamplers, so each path keeps its own filter state, as three paths in the
    // processor would.
    auto main = make(), dry = make(), sideChain = make();
    Signal signal, drySignal, sideChainSignal;
    float* mainChannels[] = {signal.left.data(), signal.right.data()};
    float* dryChannels[] = {drySignal.left.data(), drySignal.right.data()};
    // The side chain is mono, so only the left channel of its Signal is used.
    float* sideChainChannels[] = {sideChainSignal.left.data()};
    juce::dsp::AudioBlock<float> mainBlock(mainChannels, 2, blockSize), dryBlock(dryChannels, 2, blockSize),
        sideChainBlock(sideChainChannels, 1, blockSize);

    for (auto _ : state)
    {
        // The order is dry, side chain, then main up, then main and dry down. The side chain is
        // never brought back down, matching the set and order of the Ours row.
        dry->processSamplesUp(dryBlock);
        auto sc = sideChain->processSamplesUp(sideChainBlock);
        auto up = main->processSamplesUp(mainBlock);
        benchmark::DoNotOptimize(sc.getChannelPointer(0));
        benchmark::DoNotOptimize(up.getChannelPointer(0));
        main->processSamplesDown(mainBlock);
        dry->processSamplesDown(dryBlock);
        benchmark::ClobberMemory();
    }

    countFrames(state);
}

void Ours_MainDrySideChain(benchmark::State& state)
{
    const auto stages = static_cast<int>(state.range(0));
    HalfBandOversampler main(stages), dry(stages), sideChain(stages);
    main.prepare(2, blockSize);
    dry.prepare(2, blockSize);
    sideChain.prepare(1, blockSize);
    Signal signal, drySignal, sideChainSignal;
    float* mainChannels[] = {signal.left.data(), signal.right.data()};
    float* dryChannels[] = {drySignal.left.data(), drySignal.right.data()};
    float* sideChainChannels[] = {sideChainSignal.left.data()};

    // Parallel arrays: entry i of upSet goes with upInputs[i] and upChannels[i], and its result
    // lands in upBlocks[i], so upBlocks[2] is the main signal. The counts 3 and 2 passed below
    // must match these array lengths.
    HalfBandOversampler* upSet[] = {&dry, &sideChain, &main};
    const float* const* upInputs[] = {dryChannels, sideChainChannels, mainChannels};
    const int upChannels[] = {2, 1, 2};
    HalfBandOversampler::Block upBlocks[3];
    HalfBandOversampler* downSet[] = {&main, &dry};
    float* const* downOutputs[] = {mainChannels, dryChannels};
    const int downChannels[] = {2, 2};

    for (auto _ : state)
    {
        HalfBandOversampler::processUpTogether(upSet, upInputs, upChannels, upBlocks, 3, blockSize);
        benchmark::DoNotOptimize(upBlocks[2].channels[0]);
        HalfBandOversampler::processDownTogether(downSet, downOutputs, downChannels, 2, blockSize);
        benchmark::ClobberMemory();
    }

    countFrames(state);
}
} // namespace

// DenseRange(1, 3) registers stages 1, 2 and 3 for each row.
BENCHMARK(Framework_Main)->DenseRange(1, 3)->ArgName("stages");
BENCHMARK(Ours_Main)->DenseRange(1, 3)->ArgName("stages");
BENCHMARK(Framework_MainDrySideChain)->DenseRange(1, 3)->ArgName("stages");
BENCHMARK(Ours_MainDrySideChain)->DenseRange(1, 3)->ArgName("stages");
