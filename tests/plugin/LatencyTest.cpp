#include "ProcessorTestSupport.h"

using namespace TestSupport;

namespace
{
/** The whole-sample latency of a main oversampler built as the processor builds its own. */
int oversamplerLatency(int k)
{
    juce::dsp::Oversampling<float> reference(
        2, static_cast<size_t>(k), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    reference.initProcessing(blockSize);
    return static_cast<int>(reference.getLatencyInSamples());
}

int expectedLatency(int k)
{
    return k == 0 ? 0 : oversamplerLatency(k);
}

void runOneBlock(CorvathAudioProcessor& processor, int numSamples = blockSize)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
}
} // namespace

TEST(Latency, PreparationReportsTheChosenFactorsLatency)
{
    for (int k = 0; k < 4; ++k)
    {
        CorvathAudioProcessor processor;
        set(processor, "os", static_cast<float>(k));
        processor.prepareToPlay(sampleRate, blockSize);

        EXPECT_EQ(processor.currentOversampling, k);
        EXPECT_EQ(processor.getLatencySamples(), expectedLatency(k)) << processor.oversamplingChoices[k];
    }

    EXPECT_GT(expectedLatency(1), 0);
}

TEST(Latency, AllNineOversamplersExistAfterPreparationEvenWhenOff)
{
    CorvathAudioProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);

    for (const auto* set :
         {&processor.mainOversamplers, &processor.sideChainOversamplers, &processor.dryOversamplers})
        for (size_t i = 0; i < set->size(); ++i)
        {
            ASSERT_NE((*set)[i], nullptr);
            EXPECT_EQ((*set)[i]->getOversamplingFactor(), size_t{2} << i);
        }
}

TEST(Latency, ChangesOnTheNextBlockWhenOversamplingChangesAndBack)
{
    CorvathAudioProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    runOneBlock(processor);
    ASSERT_EQ(processor.getLatencySamples(), 0);

    int previous = 0;

    for (int k : {2, 3, 1, 0, 3, 0})
    {
        set(processor, "os", static_cast<float>(k));
        EXPECT_EQ(processor.getLatencySamples(), expectedLatency(previous))
            << "nothing changes before the next block";
        previous = k;

        runOneBlock(processor);
        EXPECT_EQ(processor.getLatencySamples(), expectedLatency(k)) << processor.oversamplingChoices[k];
        EXPECT_EQ(processor.currentOversampling, k);
    }
}

TEST(Latency, AnEmptyBlockAlsoTakesTheNewFactor)
{
    CorvathAudioProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    set(processor, "os", 3.0f);

    runOneBlock(processor, 0);

    EXPECT_EQ(processor.getLatencySamples(), expectedLatency(3));
}

TEST(Latency, HostIsToldOnlyWhenTheWholeNumberChanges)
{
    struct Counter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
        int latencyChanges = 0;
    };

    CorvathAudioProcessor processor;
    Counter counter;
    processor.addListener(&counter);
    processor.prepareToPlay(sampleRate, blockSize);
    runOneBlock(processor);
    const int afterPreparation = counter.latencyChanges;

    set(processor, "os", 1.0f);
    runOneBlock(processor);
    runOneBlock(processor);
    EXPECT_EQ(counter.latencyChanges, afterPreparation + 1);

    set(processor, "os", 0.0f);
    runOneBlock(processor);
    EXPECT_EQ(counter.latencyChanges, afterPreparation + 2);

    processor.removeListener(&counter);
}

TEST(Preparation, PreparingTwiceEqualsPreparingOnce)
{
    const auto signal = sine(997.0, 0.8f);

    for (int k : {0, 2})
    {
        CorvathAudioProcessor once, twice;
        for (auto* p : {&once, &twice})
        {
            set(*p, "os", static_cast<float>(k));
            set(*p, "knob3", 20.0f);
        }

        once.prepareToPlay(sampleRate, blockSize);
        twice.prepareToPlay(sampleRate, blockSize);
        twice.prepareToPlay(sampleRate, blockSize);

        EXPECT_EQ(run(once, signal, 20), run(twice, signal, 20)) << "os " << k;
        EXPECT_EQ(once.getLatencySamples(), twice.getLatencySamples());
    }
}

TEST(Preparation, ReleaseClearsOnlyTheFilters)
{
    CorvathAudioProcessor processor;
    set(processor, "os", 1.0f);
    processor.prepareToPlay(sampleRate, blockSize);
    run(processor, sine(440.0, 0.5f), 4);

    processor.releaseResources();

    EXPECT_EQ(processor.currentOversampling, 1);
    EXPECT_EQ(processor.getLatencySamples(), expectedLatency(1));
    for (const auto& oversampler : processor.mainOversamplers)
        EXPECT_NE(oversampler, nullptr);
    EXPECT_TRUE(allFinite(run(processor, sine(440.0, 0.5f), 2)));
}
