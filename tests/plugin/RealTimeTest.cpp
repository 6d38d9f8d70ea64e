/*
 * Checks the processor's real-time behaviour. Blocks that arrive before prepareToPlay pass through
 * unchanged. Host blocks longer than the prepared size give the same output as blocks of a smaller
 * reference size. processBlock neither calls the allocator nor locks a mutex, except that a lock
 * is allowed in a block where the oversampling factor changes. The counts come from RealTimeWatch,
 * whose begin and end bracket only the processBlock call on the testing thread. The last test
 * checks that the watch itself sees both kinds of event.
 */
#include "ProcessorTestSupport.h"
#include "RealTimeWatch.h"

#include <random>

using namespace TestSupport;

TEST(RealTime, BlocksBeforeAnyPreparationPassThroughUntouched)
{
    CorvathAudioProcessor processor;
    juce::AudioBuffer<float> buffer(2, 300);
    // Each sample depends on both channel and index (channel 1, index 0 holds -0.001), so any
    // change or channel swap shows up in the comparison.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            buffer.setSample(ch, i, 0.001f * static_cast<float>(i - ch));
    const juce::AudioBuffer<float> original(buffer);
    juce::MidiBuffer midi;

    processor.processBlock(buffer, midi);
    // A zero-length block must also be accepted before preparation.
    juce::AudioBuffer<float> empty(2, 0);
    processor.processBlock(empty, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(buffer.getSample(ch, i), original.getSample(ch, i));
    EXPECT_EQ(processor.gainReductionMeter.load(), 0.0f);
    // The factor still holds -1 after both calls.
    EXPECT_EQ(processor.currentOversampling, -1);
}

TEST(RealTime, BlocksLongerThanPreparedRunInSlicesWithTheSameResult)
{
    // In every case the reference block size is no larger than the prepared size, while the host
    // size may exceed it.
    struct Case
    {
        int k, preparedSize, hostBlockSize, referenceBlockSize;
    };

    // Host blocks 8 times the announced maximum; and a maximum so large that it is sliced too.
    const Case cases[] = {{0, 256, 2048, 256},
                          {3, 256, 2048, 256},
                          {2, 64, 1000, 40},
                          {1, 8192, 8192, 4096},
                          {3, 8192, 8192, 4096}};
    // A slow sine plus a faster one whose sign and level differ per channel, so the two channels
    // never carry the same samples.
    const auto signal = [](int n, int ch)
    {
        return 0.7f * std::sin(0.031f * static_cast<float>(n)) +
               (ch == 0 ? 0.2f : -0.3f) * std::sin(0.4f * static_cast<float>(n));
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "os " << c.k << " prepared " << c.preparedSize << " host " << c.hostBlockSize);
        CorvathAudioProcessor sliced, reference;
        // Both processors get identical settings and preparation, so any difference can only come
        // from how the input is cut into blocks.
        for (auto* p : {&sliced, &reference})
        {
            set(*p, "os", static_cast<float>(c.k));
            set(*p, "knob3", 20.0f);
            set(*p, "sideChain power", 1.0f);
            set(*p, "knob1", 25.0f);
            p->prepareToPlay(sampleRate, c.preparedSize);
        }

        // Both runs cover the same samples: for prepared 64 and host 1000 that is 6000 samples,
        // which the reference plays as 6000 / 40 = 150 blocks of 40.
        const int total = 6 * c.hostBlockSize;
        const auto a = run(sliced, signal, 6, 2, c.hostBlockSize);
        const auto b = run(reference, signal, total / c.referenceBlockSize, 2, c.referenceBlockSize);

        ASSERT_EQ(a[0].size(), b[0].size());
        // Exact equality: slicing must not change a single bit of the output.
        EXPECT_EQ(a, b);
        EXPECT_TRUE(allFinite(a));
    }
}

TEST(RealTime, ProcessingAllocatesNothingAndLocksOnlyToReportANewLatency)
{
    for (bool mono : {false, true})
    {
        SCOPED_TRACE(mono ? "mono" : "stereo");
        CorvathAudioProcessor processor;
        if (mono)
        {
            ASSERT_TRUE(processor.setBusesLayout(
                layout(juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
        }
        processor.prepareToPlay(sampleRate, blockSize);

        const int numChannels = mono ? 1 : 2;
        juce::AudioBuffer<float> buffer(numChannels, 3 * blockSize);
        juce::MidiBuffer midi;
        // A fixed seed makes the sequence of parameter moves repeatable from run to run.
        std::mt19937 random(42);
        // Values run from 0 to 0.9999 in steps of 1/10000.
        const auto uniform = [&random] { return static_cast<float>(random() % 10000) / 10000.0f; };

        for (int block = 0; block < 300; ++block)
        {
            // Every parameter moves between blocks, as automation would move it.
            for (auto* p : processor.getParameters())
                p->setValueNotifyingHost(uniform());
            // Taken after the parameters moved and before the block: if the new os value differs
            // from the factor in use, this block is where the switch happens and a lock is
            // allowed.
            const bool oversamplingChanges =
                static_cast<int>(raw(processor, "os")) != processor.currentOversampling;

            // The cycle covers a full block, a single sample, an empty block, an odd length and
            // three times the prepared size.
            const int lengths[] = {blockSize, 1, 0, 100, 3 * blockSize};
            const int length = lengths[block % 5];
            // The last argument avoids reallocating, so every length fits the storage allocated at
            // 3 * blockSize.
            buffer.setSize(numChannels, length, false, false, true);
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < length; ++i)
                    buffer.setSample(ch, i, 0.9f * std::sin(0.05f * static_cast<float>(block * 7 + i + ch)));

            // Only processBlock sits between begin and end, so the test's own buffer work is not
            // counted.
            RealTimeWatch::begin();
            processor.processBlock(buffer, midi);
            const auto counts = RealTimeWatch::end();

            // Allocation is forbidden in every block, even one that changes the oversampling
            // factor.
            ASSERT_EQ(counts.allocatorCalls, 0) << "block " << block;
            if (!oversamplingChanges)
            {
                ASSERT_EQ(counts.mutexLocks, 0) << "block " << block;
            }
        }
    }
}

TEST(RealTime, TheWatchSeesAllocationsAndLocks)
{
    RealTimeWatch::begin();
    {
        // Allocating and then releasing the block on scope exit gives at least the two calls
        // expected below.
        juce::MemoryBlock block(1000);
    }
    juce::CriticalSection lock;
    {
        // One scoped lock should count as exactly one mutex lock.
        const juce::ScopedLock sl(lock);
    }
    const auto counts = RealTimeWatch::end();

    EXPECT_GE(counts.allocatorCalls, 2);
    EXPECT_EQ(counts.mutexLocks, 1);
}
