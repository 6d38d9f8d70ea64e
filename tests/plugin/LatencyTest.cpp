#include "MeasuredDelay.h"
#include "ProcessorTestSupport.h"

using namespace TestSupport;

namespace
{
/** The latency of a main oversampler built as the processor builds its own, to the nearest sample. */
int oversamplerLatency(int k)
{
    // Two channels and k half-band polyphase IIR stages give 2^k times oversampling. The last two
    // arguments ask for maximum quality and a fractional latency, which is why the figure is
    // rounded below.
    juce::dsp::Oversampling<float> reference(
        2, static_cast<size_t>(k), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    // The oversampler reports its latency only after initProcessing has sized it for the block
    // length.
    reference.initProcessing(blockSize);
    return juce::roundToInt(reference.getLatencyInSamples());
}

int expectedLatency(int k)
{
    // Index 0 is oversampling off, which adds no delay, so no reference oversampler is built for
    // it.
    return k == 0 ? 0 : oversamplerLatency(k);
}

// Sends one silent stereo block through processBlock. With numSamples at 0 the block is empty, and
// it must still let pending changes take effect.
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

    // Guards against a pass that proves nothing: if the reference gave 0 at 2x, the loop above
    // could not tell off from on.
    EXPECT_GT(expectedLatency(1), 0);
}

// The whole samples a host compensates are the delay the oversampling filters add to the chain,
// measured in the output: the group delay of a quiet impulse's response (far below the threshold,
// so the chain is linear) against the same chain without oversampling, whose own filters (the
// engine's high-pass) delay low frequencies too. It must be the reported latency to within half a
// sample, and the figures at 48 kHz are 0, 3, 4 and 5.
TEST(Latency, ReportedLatencyIsTheMeasuredOversamplingDelayToTheNearestSample)
{
    const int expectedAt48k[] = {0, 3, 4, 5};
    const char* names[] = {"off", "2x", "4x", "8x"};

    // Four silent blocks let the chain settle, then a 0.01 impulse at sample 0 is followed for 16
    // blocks. Each channel's group delay is paired with the latency reported after those blocks.
    const auto measuredDelays = [](int k)
    {
        CorvathAudioProcessor processor;
        set(processor, "os", static_cast<float>(k));
        processor.prepareToPlay(sampleRate, blockSize);
        run(
            processor, [](int, int) { return 0.0f; }, 4);

        const auto out = run(
            processor, [](int n, int) { return n == 0 ? 0.01f : 0.0f; }, 16);
        std::vector<double> delays;
        for (const auto& channel : out)
            delays.push_back(measuredGroupDelay(channel, sampleRate));
        return std::make_pair(processor.getLatencySamples(), delays);
    };

    const auto [offLatency, offDelays] = measuredDelays(0);
    EXPECT_EQ(offLatency, 0);

    for (int k = 1; k < 4; ++k)
    {
        const auto [reported, delays] = measuredDelays(k);
        // Each channel is compared with its own baseline with oversampling off. For example, a
        // measured 3.3 against a reported 3 passes, while 3.6 fails.
        for (size_t channel = 0; channel < delays.size(); ++channel)
            EXPECT_NEAR(delays[channel] - offDelays[channel], reported, 0.5)
                << names[k] << " channel " << channel;

        // Prints the first channel's figures for inspection only; the checks are the EXPECTs.
        std::printf("os %s: reported %d, measured %.2f samples\n", names[k], reported,
                    delays[0] - offDelays[0]);
        EXPECT_EQ(reported, expectedAt48k[k]) << names[k];
    }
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
            // 2 << i gives factors 2, 4 and 8 for i of 0, 1 and 2.
            EXPECT_EQ((*set)[i]->getFactor(), 2 << i);
        }
}

TEST(Latency, ChangesOnTheNextBlockWhenOversamplingChangesAndBack)
{
    CorvathAudioProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    runOneBlock(processor);
    ASSERT_EQ(processor.getLatencySamples(), 0);

    int previous = 0;

    // The sequence moves up, down, to off and straight to 8x, so each change starts from a
    // different previous factor.
    for (int k : {2, 3, 1, 0, 3, 0})
    {
        set(processor, "os", static_cast<float>(k));
        // Setting the parameter alone must leave the reported latency at the previous factor until
        // processBlock runs.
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

    // A zero-length block carries no audio, yet it must still apply the pending factor.
    runOneBlock(processor, 0);

    EXPECT_EQ(processor.getLatencySamples(), expectedLatency(3));
}

TEST(Latency, HostIsToldOnlyWhenTheWholeNumberChanges)
{
    // Counts only the change notifications that carry the latencyChanged flag; parameter
    // notifications are ignored.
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
    // Notifications from preparation and the first block form the baseline, because their number
    // is not what this test checks.
    const int afterPreparation = counter.latencyChanges;

    set(processor, "os", 1.0f);
    runOneBlock(processor);
    // A second block at the same factor must add no notification, so one change gives exactly one
    // notification.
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

    // k 0 is off and k 2 is 4x, so both the plain path and an oversampled path are checked.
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
        // A second preparation of the same processor must give sample-identical output and
        // latency, with no leftover state from the first.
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

    // After release the factor, the latency and the built oversamplers must remain. Running again
    // without a new prepareToPlay must still give finite output.
    processor.releaseResources();

    EXPECT_EQ(processor.currentOversampling, 1);
    EXPECT_EQ(processor.getLatencySamples(), expectedLatency(1));
    for (const auto& oversampler : processor.mainOversamplers)
        EXPECT_NE(oversampler, nullptr);
    EXPECT_TRUE(allFinite(run(processor, sine(440.0, 0.5f), 2)));
}
