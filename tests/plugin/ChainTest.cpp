/*
 * Checks the processor's signal chain end to end by playing generated signals through
 * CorvathAudioProcessor with the shared run helper. Each test compares the output, or the
 * gain-reduction needle the processor publishes, with values worked out here. The tests cover the
 * fade-in, the fully dry path through a matching oversampler, AutoGain's compensation, the side
 * chain rebuilt from the engine itself, the saturation curve, the lift filter and mono against
 * stereo. Most tests set parameters before prepareToPlay; the AutoGain test sets its AutoGain and
 * make-up on one processor after it.
 */
#include "NeedlePosition.h"
#include "ProcessorTestSupport.h"
#include "TransXSaturation.h"

#include <Wendrake/Vca.h>

using namespace TestSupport;

namespace
{
constexpr int fadeSamples = 960; // 20 ms at 48 kHz

// Root mean square of samples[from] to the end, summed in double. For samples {3, 4} and from 0 it
// is sqrt(25 / 2), about 3.54. The from argument must be below the size, or the division is by
// zero.
double rms(const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(samples.size() - from));
}

// Both signals are captured by value, so the result stays valid after the arguments are gone.
Signal mix(Signal a, Signal b)
{
    return [=](int n, int ch) { return a(n, ch) + b(n, ch); };
}

// Channel 0 comes from left and every other channel from right.
Signal perChannel(Signal left, Signal right)
{
    return [=](int n, int ch) { return ch == 0 ? left(n, ch) : right(n, ch); };
}
} // namespace

TEST(Chain, FadesInOver20msAfterTheFirstPreparationOnly)
{
    // Fully dry, so the output is the input through the dry and output gain stages alone.
    CorvathAudioProcessor processor;
    set(processor, "knob1", 100.0f);
    processor.prepareToPlay(sampleRate, blockSize);

    const auto signal = sine(441.0, 0.5f);
    const auto out = run(processor, signal, 3)[0];

    for (int n = 0; n < 3 * blockSize; ++n)
    {
        // The dry and output gains each ramp linearly from zero over 960 samples, and a sample
        // takes the value after its step, so the output is the input times the ramp squared. At n
        // = 479 the ramp is 0.5, so the output is a quarter of the input.
        const float ramp = n < fadeSamples ? static_cast<float>(n + 1) / fadeSamples : 1.0f;
        ASSERT_NEAR(out[static_cast<size_t>(n)], signal(n, 0) * ramp * ramp, 2.0e-4f) << n;
    }
    // At n = 959 the ramp reaches exactly 1, so this sample must equal the input bit for bit.
    EXPECT_EQ(out[fadeSamples - 1], signal(fadeSamples - 1, 0));
    // The first sample is scaled by (1/960)^2 at most, so it stays near zero.
    EXPECT_LT(std::abs(out[0]), 1.0e-6f);

    // A second preparation must not fade in again: the block starting at sample 3 * blockSize of
    // the signal comes out equal to the input.
    processor.prepareToPlay(sampleRate, blockSize);
    const auto afterSecondPreparation = run(processor, signal, 1, 2, blockSize, 3 * blockSize)[0];

    for (int n = 0; n < blockSize; ++n)
        ASSERT_EQ(afterSecondPreparation[static_cast<size_t>(n)], signal(3 * blockSize + n, 0)) << n;
}

TEST(Chain, FullyDryIsTheDelayedDrySignalTimesTheOutputGain)
{
    // k is the "os" value and the log2 of the oversampling factor, the same number the reference
    // Oversampling takes, so 3 means 8x.
    for (int k : {0, 1, 3})
    {
        SCOPED_TRACE(k);
        CorvathAudioProcessor processor;
        set(processor, "os", static_cast<float>(k));
        set(processor, "knob1", 100.0f);
        set(processor, "knob7", 6.0f);
        set(processor, "knob3", 24.0f); // the wet path compresses hard, and must not be heard
        processor.prepareToPlay(sampleRate, blockSize);

        const auto signal = mix(sine(300.0, 0.4f), sine(5000.0, 0.3f));
        const auto out = run(processor, signal, 6);

        // The dry copy through an oversampler of the same kind, up and straight back down.
        juce::dsp::Oversampling<float> reference(2, static_cast<size_t>(k),
                                                 juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                 true, false);
        // The reference is fed one block of blockSize frames per call, so it is prepared for
        // exactly that length.
        reference.initProcessing(blockSize);
        juce::AudioBuffer<float> buffer(2, blockSize);
        const float gain = juce::Decibels::decibelsToGain(6.0f);

        for (int b = 0; b < 6; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample(ch, i, signal(b * blockSize + i, ch));

            juce::dsp::AudioBlock<float> block(buffer);
            // With k 0 the processor does not oversample, so the reference leaves the block
            // unchanged.
            if (k > 0)
            {
                reference.processSamplesUp(block);
                reference.processSamplesDown(block);
            }

            // The block is skipped only after it has gone through the reference, so the
            // oversampler's history at block 2 matches the processor's.
            if (b < 2)
                continue; // the gain stages are still fading in

            // ASSERT_FLOAT_EQ allows a few units in the last place. The dry path must therefore
            // equal the up-and-down reference times decibelsToGain(6), about 1.995, with nothing
            // of the wet path in it.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_FLOAT_EQ(out[static_cast<size_t>(ch)][static_cast<size_t>(b * blockSize + i)],
                                    buffer.getSample(ch, i) * gain)
                        << "block " << b << " channel " << ch << " sample " << i;
        }
    }
}

TEST(Chain, AutoGainRaisesTheOutputGainByTheCompensation)
{
    // With the threshold at -24 dB, the expected compensation is 2 * -24 / -12 = 4 dB at ratio
    // step 1 and 2 * -24 / -9 = 48/9 dB at the other steps. It adds to the make-up: 3 + 4 = 7 dB.
    // Without AutoGain only the make-up remains.
    struct Case
    {
        bool autoGain;
        float ratioStep, makeupDb, expectedDb;
    };

    // "knob3" 24 with no input gain puts the threshold at -24 dB.
    const Case cases[] = {
        {true, 1.0f, 0.0f, 4.0f},         {true, 2.0f, 0.0f, 48.0f / 9.0f}, {true, 3.0f, 0.0f, 48.0f / 9.0f},
        {true, 4.0f, 0.0f, 48.0f / 9.0f}, {true, 1.0f, 3.0f, 7.0f},         {false, 1.0f, 3.0f, 3.0f},
        {false, 3.0f, -6.0f, -6.0f},
    };

    const auto signal = sine(1000.0, 0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "AutoGain " << c.autoGain << " ratio step " << c.ratioStep
                                        << " makeup " << c.makeupDb);
        // The two processors differ only in AutoGain and make-up, so the ratio of their outputs is
        // the added output gain alone.
        CorvathAudioProcessor withSetting, reference;
        for (auto* p : {&withSetting, &reference})
        {
            set(*p, "knob3", 24.0f);
            set(*p, "knob4", c.ratioStep);
            p->prepareToPlay(sampleRate, blockSize);
        }
        set(withSetting, "AutoGain power", c.autoGain ? 1.0f : 0.0f);
        set(withSetting, "knob7", c.makeupDb);

        // Forty blocks let the output gain ramps arrive, and only the last two blocks are
        // compared.
        const auto a = run(withSetting, signal, 40)[0];
        const auto b = run(reference, signal, 40)[0];

        for (size_t i = a.size() - 2 * blockSize; i < a.size(); ++i)
        {
            // Samples near a zero crossing are skipped, where the quotient of two tiny values
            // would be mostly rounding.
            if (std::abs(b[i]) > 1.0e-3f)
            {
                ASSERT_NEAR(juce::Decibels::gainToDecibels(a[i] / b[i]), c.expectedDb, 0.01f) << i;
            }
        }
    }
}

namespace
{
/** The needle values that the processor must publish with its side chain on: the engine fed,
    frame by frame, with the high-passed, scaled and (when oversampling) up-sampled left input,
    with the threshold 10 dB below the knobs' threshold plus thresholdOffsetDb. */
std::vector<float> sideChainNeedles(const Signal& signal, int numBlocks, int k, int freqStep,
                                    float inputGainDb, float thresholdKnob, float thresholdOffsetDb)
{
    using Vca = Wendrake::Compressor::Vca<float>;
    // One row per freq step 1 to 5: the high-pass cut-off in Hz, its resonance, and the scale
    // applied to the filtered signal before the detector.
    struct Row
    {
        float cutoff, resonance, gain;
    };
    const Row rows[] = {{30.0f, 0.1f, 3.0f},
                        {60.0f, 0.3f, 0.5f},
                        {105.0f, 0.5f, 0.2f},
                        {125.0f, 0.7f, 0.2f},
                        {185.0f, 1.0f, 0.1f}};
    // freqStep must be 1 to 5 to pick a row.
    const auto& row = rows[freqStep - 1];

    juce::dsp::LadderFilter<float> highPass;
    // The high-pass runs at the base rate on the whole block, before any up-sampling.
    highPass.prepare({sampleRate, static_cast<juce::uint32>(blockSize), 2});
    highPass.setMode(juce::dsp::LadderFilterMode::HPF24);

    juce::dsp::Oversampling<float> upSampler(
        2, static_cast<size_t>(k), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    upSampler.initProcessing(blockSize);

    Vca engine;
    // The engine runs at the oversampled rate, sampleRate times 2^k, so k 3 runs it at eight times
    // the sample rate.
    engine.init(static_cast<float>(sampleRate * (1 << k)));
    engine.setSideChain(false);
    engine.setAttack(Vca::Ms0_1);
    engine.setRatio(Vca::Ratio2);
    engine.setRelease(Vca::Ms100);
    engine.setMakeUp(1.0f);

    juce::AudioBuffer<float> copy(2, blockSize);
    std::vector<float> needles;
    float needle = 0.0f;

    for (int b = 0; b < numBlocks; ++b)
    {
        // These settings are repeated at the start of every block, in the processor's block-start
        // order, so the engine gets the same calls.
        engine.setRatio(Vca::Ratio2);
        engine.setAttack(Vca::Ms0_1);
        engine.setRelease(Vca::Ms100);
        engine.setHpfFrequency(Vca::Hz20);
        highPass.setCutoffFrequencyHz(row.cutoff);
        highPass.setResonance(row.resonance);
        // For knob 24 and input gain 6 dB the threshold is -24 - 6 - 10 = -40 dB. An offset of 10
        // puts it back at -30 dB, without the side chain's drop.
        engine.setThreshold(-thresholdKnob - inputGainDb - 10.0f + thresholdOffsetDb);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                copy.setSample(ch, i, signal(b * blockSize + i, ch));

        juce::dsp::AudioBlock<float> block(copy);
        highPass.process(juce::dsp::ProcessContextReplacing<float>(block));
        // With k above 0, processSamplesUp returns a block 2^k times longer, and the detector runs
        // once per oversampled frame.
        auto frames = k > 0 ? upSampler.processSamplesUp(block) : block;

        for (size_t i = 0; i < frames.getNumSamples(); ++i)
        {
            float left = 0.0f, right = 0.0f; // in side-chain mode the detector does not hear them
            engine.setSideChain(true);
            // Only the filtered left channel, scaled by the row's level, reaches the detector.
            engine.processStereo(left, right, frames.getSample(0, static_cast<int>(i)) * row.gain);
        }

        // The down-sampled block is never read; only the needle after the block matters.
        if (k > 0)
            upSampler.processSamplesDown(block);

        // One needle per block: the engine's gain reduction after the block's last frame, moved on
        // from the previous needle by NeedlePosition::next.
        needle = NeedlePosition::next(needle, engine.getGainReduction());
        needles.push_back(needle);
    }

    return needles;
}
} // namespace

TEST(Chain, SideChainHearsTheHighPassedLeftInputBeforeTheInputGainTenDecibelsLower)
{
    struct Case
    {
        int k, freqStep;
        float inputGainDb;
    };

    // The cases cover os 0, 2 and 3, all five freq steps, and input gains of 0, 6 and -12 dB.
    // Input gain does not change what the side chain hears, but it does move the threshold.
    const Case cases[] = {{0, 1, 0.0f},   {0, 5, 0.0f}, {0, 3, 6.0f},
                          {0, 2, -12.0f}, {3, 1, 0.0f}, {2, 4, 6.0f}};

    // Low and high content on the left, so that the high-pass matters; a loud right channel that
    // must not drive the detector.
    const auto signal = perChannel(mix(sine(12.0, 0.5f), sine(1000.0, 0.5f)), sine(3000.0, 0.9f));
    constexpr int numBlocks = 30;
    constexpr float thresholdKnob = 24.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "os " << c.k << " freq " << c.freqStep << " input gain " << c.inputGainDb);

        CorvathAudioProcessor processor;
        set(processor, "os", static_cast<float>(c.k));
        set(processor, "sideChain power", 1.0f);
        set(processor, "knob8", static_cast<float>(c.freqStep));
        set(processor, "knob2", c.inputGainDb);
        set(processor, "knob3", thresholdKnob);
        processor.prepareToPlay(sampleRate, blockSize);

        const auto expected =
            sideChainNeedles(signal, numBlocks, c.k, c.freqStep, c.inputGainDb, thresholdKnob, 0.0f);
        // The same side chain without the 10 dB drop; the processor's needles must differ from it.
        const auto withoutOffset =
            sideChainNeedles(signal, numBlocks, c.k, c.freqStep, c.inputGainDb, thresholdKnob, 10.0f);

        float largestDifferenceWithoutOffset = 0.0f;
        for (int b = 0; b < numBlocks; ++b)
        {
            // One block at a time, starting at sample b * blockSize of the signal, so the meter
            // can be read after each block.
            run(processor, signal, 1, 2, blockSize, b * blockSize);
            const float needle = processor.gainReductionMeter.load();
            ASSERT_NEAR(needle, expected[static_cast<size_t>(b)], 1.0e-6f) << "block " << b;
            largestDifferenceWithoutOffset = std::max(
                largestDifferenceWithoutOffset, std::abs(needle - withoutOffset[static_cast<size_t>(b)]));
        }

        // NeedlePosition::curve(0) is the needle with no gain reduction; by the last block the
        // needle must sit at least 0.01 below it.
        EXPECT_LT(expected.back(), NeedlePosition::curve(0.0f) - 0.01f) << "the side chain compresses";
        EXPECT_GT(largestDifferenceWithoutOffset, 0.01f) << "the offset is visible";
    }
}

TEST(Chain, SideChainIgnoresTheRightChannel)
{
    CorvathAudioProcessor processor;
    set(processor, "sideChain power", 1.0f);
    set(processor, "knob3", 24.0f);
    processor.prepareToPlay(sampleRate, blockSize);

    // The left input is silent and the right input loud, so with the side chain on the needle must
    // stay at rest.
    run(processor, perChannel([](int, int) { return 0.0f; }, sine(1000.0, 0.9f)), 100);
    EXPECT_NEAR(processor.gainReductionMeter.load(), NeedlePosition::curve(0.0f), 1.0e-6f);

    set(processor, "sideChain power", 0.0f);
    // The side chain is switched off without preparing again, and now the loud right channel alone
    // drives the detector.
    run(processor, perChannel([](int, int) { return 0.0f; }, sine(1000.0, 0.9f)), 60);
    EXPECT_LT(processor.gainReductionMeter.load(), 0.3f)
        << "without the side chain the right channel compresses";
}

TEST(Chain, TransXSaturationCurve)
{
    struct Case
    {
        float in, out;
    };
    // These values fit (4/pi) * atan(x): at 1 it gives 4/pi * pi/4 = 1, at 10 it gives 1.2732 *
    // 1.4711, about 1.8731, and at 0.5 about 0.5903.
    const Case cases[] = {{0.0f, 0.0f},     {1.0f, 1.0f},       {-1.0f, -1.0f},
                          {10.0f, 1.8731f}, {-10.0f, -1.8731f}, {0.5f, 0.5903f}};

    for (const auto& c : cases)
        EXPECT_NEAR(transXSaturate(c.in), c.out, 1.0e-4f) << c.in;

    // The curve approaches 2 as its input grows, and even 1e30 must not pass it.
    EXPECT_LE(transXSaturate(1.0e30f), 2.0f);
    // A central difference over ±1e-4 measures the slope at zero, which must be 4/pi.
    EXPECT_NEAR((transXSaturate(1.0e-4f) - transXSaturate(-1.0e-4f)) / 2.0e-4f,
                4.0f / juce::MathConstants<float>::pi, 1.0e-3f);
}

TEST(Chain, TransXKeepsTheCompressedSignalBelowTwo)
{
    const auto signal = sine(220.0, 1.0f);
    float peakWithout = 0.0f, peakWith = 0.0f;

    for (bool transX : {false, true})
    {
        CorvathAudioProcessor processor;
        set(processor, "knob2", 24.0f);
        set(processor, "transX power", transX ? 1.0f : 0.0f);
        processor.prepareToPlay(sampleRate, blockSize);

        const auto out = run(processor, signal, 20);
        float& peak = transX ? peakWith : peakWithout;
        for (const auto& channel : out)
            for (float v : channel)
                peak = std::max(peak, std::abs(v));
    }

    EXPECT_GT(peakWithout, 2.0f);
    EXPECT_LE(peakWith, 2.0f);
    EXPECT_GT(peakWith, 1.0f);
}

TEST(Chain, LiftIsFlatAtOneAndBoostsItsFrequencyBySixDecibelsAtTwo)
{
    const auto signal = mix(sine(40.0, 0.3f), sine(2500.0, 0.3f));

    // Each call builds and prepares a fresh processor, so runs share no state.
    const auto outputFor = [&](float lift, int freqStep)
    {
        CorvathAudioProcessor processor;
        set(processor, "knob3", 20.0f); // compressing, so the chain is not trivially linear
        set(processor, "knob9", lift);
        set(processor, "knob8", static_cast<float>(freqStep));
        processor.prepareToPlay(sampleRate, blockSize);
        return run(processor, signal, 8);
    };

    // With the side chain off "knob8" reaches the output only through the lift.
    const auto flat = outputFor(1.0f, 1);
    // At lift 1 the peak filter is flat, so every freq step must give bit-identical output.
    for (int step = 2; step <= 5; ++step)
        EXPECT_EQ(outputFor(1.0f, step), flat) << "freq step " << step;

    // At lift 2, freq steps 1 and 5 centre the boost at 40 Hz and 150 Hz, as the next test
    // measures, so their outputs differ.
    EXPECT_NE(outputFor(2.0f, 1), outputFor(2.0f, 5));
}

TEST(Chain, LiftBoostAtItsCentreFrequency)
{
    struct Case
    {
        int freqStep;
        double frequency;
        float lift;
    };
    const Case cases[] = {{1, 40.0, 2.0f}, {5, 150.0, 2.0f}, {3, 80.0, 1.5f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.freqStep);
        std::vector<float> outputs[2];

        for (int i = 0; i < 2; ++i)
        {
            // The default threshold (+10 dB) leaves this signal uncompressed, so the chain is linear.
            CorvathAudioProcessor processor;
            set(processor, "knob8", static_cast<float>(c.freqStep));
            set(processor, "knob9", i == 0 ? 1.0f : c.lift);
            processor.prepareToPlay(sampleRate, blockSize);
            outputs[i] = run(processor, sine(c.frequency, 0.25f), 100)[0];
        }

        // The RMS skips the first half of the output, where the filters are settling.
        const auto from = outputs[0].size() / 2;
        // At its centre frequency the lift is a gain ratio: 2 means about +6 dB. The measured
        // ratio must be within 1 % of it.
        EXPECT_NEAR(rms(outputs[1], from) / rms(outputs[0], from), c.lift, 0.01 * c.lift);
    }
}

TEST(Chain, MonoLayoutRunsTheSameChainOnItsOneChannel)
{
    struct Case
    {
        int k;
        bool sideChain, transX;
        float lift;
    };
    const Case cases[] = {
        {0, false, false, 1.0f}, {0, true, false, 1.7f}, {1, true, true, 1.2f}, {3, false, true, 2.0f}};

    const auto signal = mix(sine(50.0, 0.5f), sine(1800.0, 0.4f));

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "os " << c.k << " sideChain " << c.sideChain << " transX " << c.transX);
        CorvathAudioProcessor mono, stereo;
        // The mono layout has to be in force before prepareToPlay, which sizes the chain for it.
        ASSERT_TRUE(
            mono.setBusesLayout(layout(juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));

        for (auto* p : {&mono, &stereo})
        {
            set(*p, "os", static_cast<float>(c.k));
            set(*p, "sideChain power", c.sideChain ? 1.0f : 0.0f);
            set(*p, "transX power", c.transX ? 1.0f : 0.0f);
            set(*p, "knob9", c.lift);
            set(*p, "knob3", 15.0f);
            set(*p, "knob1", 30.0f);
            p->prepareToPlay(sampleRate, blockSize);
        }

        const auto monoOut = run(mono, signal, 10, 1);
        const auto stereoOut = run(stereo, signal, 10, 2);

        // The mono channel must equal the stereo left channel bit for bit, and the needle and
        // latency must match too.
        EXPECT_EQ(monoOut[0], stereoOut[0]);
        EXPECT_EQ(mono.gainReductionMeter.load(), stereo.gainReductionMeter.load());
        EXPECT_EQ(mono.getLatencySamples(), stereo.getLatencySamples());
    }
}
