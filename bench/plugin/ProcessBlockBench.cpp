// processBlock on stereo 48 kHz audio in 512-sample blocks, compressing, at "off", 2x, 4x and 8x,
// with the lift alone and with every feature on (side chain, dry share, automatic release, transX
// and AutoGain too).
// "cpu_percent_of_realtime" is the CPU time spent per second of audio, in percent: 100 would
// use one core fully.

#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

namespace
{
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1.0e-9 * static_cast<double>(now.tv_nsec);
}

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void setParameter(CorvathAudioProcessor& processor, const char* id, float value)
{
    auto* p = processor.parameterTree->getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(value));
}

/** What a row engages beside the compressor itself. */
enum Features
{
    liftOnly = 0,
    everythingOn = 1,
    nothing = 2 // the lift at 1 too, and the peers benchmark's threshold and ratio
};

void processBlock(benchmark::State& state)
{
    const auto oversampling = static_cast<float>(state.range(0));
    const auto features = static_cast<Features>(state.range(1));

    CorvathAudioProcessor processor;
    setParameter(processor, ParameterIds::oversampling, oversampling);
    // Compressing: the threshold at -20 dB and 4:1, or with nothing on at -24 dB and 20:1.
    setParameter(processor, ParameterIds::threshold, features == nothing ? 24.0f : 20.0f);
    setParameter(processor, ParameterIds::ratio, features == nothing ? 4.0f : 2.0f);
    setParameter(processor, ParameterIds::lift, features == nothing ? 1.0f : 1.5f);

    if (features == everythingOn)
    {
        setParameter(processor, ParameterIds::sideChain, 1.0f);
        setParameter(processor, ParameterIds::wetDry, 50.0f);
        setParameter(processor, ParameterIds::release, 6.0f); // automatic release
        setParameter(processor, ParameterIds::transX, 1.0f);
        setParameter(processor, ParameterIds::autoGain, 1.0f);
    }

    processor.prepareToPlay(sampleRate, blockSize);

    // One second of a two-tone signal at about -6 dBFS, played in a loop.
    const int loopLength = static_cast<int>(sampleRate);
    juce::AudioBuffer<float> source(2, loopLength);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < loopLength; ++i)
            source.setSample(
                ch, i,
                0.35f * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(i) / 48000.0f) +
                    0.15f * std::sin(2.0f * 3.14159265f * (3000.0f + 500.0f * ch) * static_cast<float>(i) /
                                     48000.0f));

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    const double cpuAtStart = threadCpuSeconds();

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, source, ch, position, blockSize);
        position = (position + blockSize) % (loopLength - blockSize);

        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    const double cpuSeconds = threadCpuSeconds() - cpuAtStart;
    const double audioSeconds = static_cast<double>(state.iterations()) * blockSize / sampleRate;
    state.counters["cpu_percent_of_realtime"] = 100.0 * cpuSeconds / audioSeconds;
    state.counters["needle"] = processor.gainReductionMeter.load();
    state.SetLabel(processor.oversamplingChoices[static_cast<int>(oversampling)].toStdString() +
                   (features == everythingOn ? ", everything on"
                    : features == nothing    ? ", nothing on"
                                             : ", lift 1.5"));
}
} // namespace

// Arguments: the oversampling choice, then the features (0: lift only, 1: everything on,
// 2: nothing on).
BENCHMARK(processBlock)
    ->ArgsProduct({{0, 1, 2, 3}, {liftOnly, everythingOn, nothing}})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The processor writes its "Default" preset under HOME; keep that out of the user's files.
    const TemporaryHome home("tessaryl-bench");
    if (!home.isReady())
        return 2;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize(&argc, argv);

        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();

        benchmark::Shutdown();
    }

    return result;
}
