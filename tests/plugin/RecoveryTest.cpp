/*
 * Feeds the processor NaN, infinite and huge samples and checks that it recovers. The output must
 * stay finite at every oversampling factor. A single huge sample must leave no measurable
 * difference from a clean run after the first second. After releaseResources and a new
 * preparation, silence must come out as exact zero and a tone must pass at level. The helpers
 * build seeded noise and a signal with a burst of one bad value, and they set the oversampling
 * parameter before prepareToPlay.
 */
#include "ProcessorTestSupport.h"

#include <limits>
#include <random>

using namespace TestSupport;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

Signal noise(float amplitude, unsigned seed = 5)
{
    // The generator sits behind a shared pointer, so every copy of the returned signal draws from
    // one common sequence; only the distribution is made anew on each call.
    auto generator = std::make_shared<std::mt19937>(seed);
    return [=](int, int)
    {
        std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
        return uniform(*generator);
    };
}

/** A signal with one block's worth of trouble: `bad` at the samples [first, first + count). */
Signal withBurst(Signal signal, int first, int count, float bad)
{
    // For example, first 1000 and count 1 replace sample 1000 on both channels and leave every
    // other sample as the wrapped signal gives it.
    return [=](int n, int channel) { return n >= first && n < first + count ? bad : signal(n, channel); };
}

void prepare(CorvathAudioProcessor& processor, double rate, int blockSize, int oversampling)
{
    set(processor, "os", float(oversampling));
    // The os value is set before this call, so preparation happens with that factor already
    // chosen.
    processor.prepareToPlay(rate, blockSize);
}
} // namespace

TEST(Recovery, TheBlockAfterANonFiniteBurstIsFiniteAtEveryOversampling)
{
    for (const float bad : {notANumber, inf, -inf})
    {
        for (int os = 0; os <= 3; ++os)
        {
            SCOPED_TRACE(testing::Message() << "os " << os << ", burst of " << bad);
            CorvathAudioProcessor processor;
            prepare(processor, sampleRate, blockSize, os);

            // 16 bad samples in the middle of the fourth block.
            const auto out = run(processor, withBurst(sine(440.0, 0.5f), 3 * blockSize + 200, 16, bad), 8);
            // The check covers all eight blocks, including the four after the burst.
            EXPECT_TRUE(allFinite(out));
        }
    }
}

TEST(Recovery, HugeSamplesLeaveNoTraceAfterASecond)
{
    struct Case
    {
        const char* name;
        float sample, inputGainDb;
    };
    // Each case is a single huge sample, optionally pushed further by +24 dB of input gain, up to
    // the largest float of either sign.
    const Case cases[] = {
        {"1e20", 1.0e20f, 0.0f},
        {"1.2e18 with +24 dB input gain", 1.2e18f, 24.0f},
        {"the largest float", std::numeric_limits<float>::max(), 24.0f},
        {"the largest negative float", -std::numeric_limits<float>::max(), 0.0f},
    };

    for (const auto& c : cases)
    {
        for (const int os : {0, 3})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", os " << os);
            CorvathAudioProcessor hit, clean;
            // Both processors get the same gain, knob1 setting and preparation, so the clean run
            // is the reference for the hit one.
            for (auto* processor : {&hit, &clean})
            {
                set(*processor, "knob2", c.inputGainDb);
                set(*processor, "knob1", 30.0f);
                prepare(*processor, sampleRate, blockSize, os);
            }

            // Two seconds' worth of whole blocks, rounded down.
            const int seconds = 2, blocks = seconds * int(sampleRate) / blockSize;
            const auto hitOut = run(hit, withBurst(sine(440.0, 0.05f), 1000, 1, c.sample), blocks);
            const auto cleanOut = run(clean, sine(440.0, 0.05f), blocks);

            ASSERT_TRUE(allFinite(hitOut));
            float difference = 0.0f;
            // Only samples from one second onward are compared; the first second may still carry
            // the burst.
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = size_t(sampleRate); i < hitOut[ch].size(); ++i)
                    difference = std::max(difference, std::abs(hitOut[ch][i] - cleanOut[ch][i]));
            // 1e-4 is -80 dBFS.
            EXPECT_LT(difference, 1e-4f);
        }
    }
}

TEST(Recovery, APreparationAfterAnyInputGivesAWorkingProcessor)
{
    struct Case
    {
        const char* name;
        double rate;
        int os;
        Signal signal;
        float inputGainDb;
    };
    const Case cases[] = {
        {"noise at 384 kHz and 8x", 384000.0, 3, noise(0.1f), 0.0f},
        {"a 1.2e18 sample with +24 dB input gain", 48000.0, 0, withBurst(noise(0.1f), 300, 1, 1.2e18f),
         24.0f},
        {"a NaN burst at 8x", 96000.0, 3, withBurst(noise(0.1f), 300, 40, notANumber), 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CorvathAudioProcessor processor;
        set(processor, "knob2", c.inputGainDb);
        prepare(processor, c.rate, blockSize, c.os);
        // A fifth of a second of blocks at the case's rate: at 384 kHz that is 76800 samples.
        EXPECT_TRUE(allFinite(run(processor, c.signal, int(0.2 * c.rate) / blockSize)));

        // Re-prepared at 48 kHz with blocks of 512 and no oversampling, and with the input gain
        // back at 0 dB, so the checks below do not depend on the case.
        processor.releaseResources();
        set(processor, "knob2", 0.0f);
        prepare(processor, 48000.0, 512, 0);
        const auto silence = run(
            processor, [](int, int) { return 0.0f; }, 100);
        ASSERT_TRUE(allFinite(silence));
        // Exact zero at the end of 100 silent blocks means nothing from the earlier input is left
        // anywhere in the chain.
        EXPECT_EQ(silence[0].back(), 0.0f);

        const auto tone = run(processor, sine(1000.0, 0.5f), 20);
        ASSERT_TRUE(allFinite(tone));
        // A 0.5 amplitude tone must peak above 0.3, so the processor passes signal again rather
        // than staying muted.
        EXPECT_GT(*std::max_element(tone[0].begin(), tone[0].end()), 0.3f);
    }
}
