/*
 * Feeds malformed state bytes to a processor: random noise, noise after the root type name, a
 * valid state with a few bytes overwritten, a valid state with short byte runs inserted or written
 * over, and every prefix of a valid state. After each load, expectUsableAfter runs a block through
 * processBlock, checks that every sample is finite, and checks that the processor's own state
 * reloads to the same bytes. One processor, prepared once in the fixture, takes every case in
 * turn, so each case starts from whatever the earlier ones left. The generator has a fixed seed,
 * so the case index in a failure message names a repeatable case.
 */
#include "ProcessorTestSupport.h"

#include <random>

using namespace TestSupport;

namespace
{
using Bytes = std::vector<unsigned char>;

/** Hands bytes to the processor and checks that it still works: it processes audio to finite
    samples, and its own state survives a round trip byte for byte. */
void expectUsableAfter(CorvathAudioProcessor& processor, const Bytes& bytes, const std::string& what)
{
    // The raw pointer and size go straight in, so an empty input reaches the processor as size 0.
    processor.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));

    juce::AudioBuffer<float> buffer(2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample(ch, i, 0.5f * std::sin(0.1f * static_cast<float>(i + ch)));
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(ch, i))) << what;

    // The state written after a bad load must reload and write the very same bytes, so whatever
    // the load left must still be storable.
    const auto state = stateOf(processor);
    setState(processor, state);
    ASSERT_EQ(stateOf(processor), state) << what;
}

Bytes validState()
{
    // A fresh processor that has not been prepared gives the default state.
    CorvathAudioProcessor source;
    const auto block = stateOf(source);
    const auto* data = static_cast<const unsigned char*>(block.getData());
    return Bytes(data, data + block.getSize());
}

class StateFuzz : public testing::Test
{
protected:
    // The block size 64 matches the buffer that expectUsableAfter processes.
    StateFuzz() { processor.prepareToPlay(sampleRate, 64); }

    CorvathAudioProcessor processor;
    const Bytes valid = validState();
    // The fixed seed makes every run draw the same cases.
    std::mt19937 random{0x7e55a171u};

    unsigned char anyByte() { return static_cast<unsigned char>(random() & 0xff); }
    // below(0) returns 0 rather than dividing by zero. below(1024) gives 0 to 1023, so RandomBytes
    // also tries an empty input.
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); }
};
} // namespace

TEST_F(StateFuzz, RandomBytes)
{
    for (int i = 0; i < 1500; ++i)
    {
        Bytes bytes(below(1024));
        for (auto& b : bytes)
            b = anyByte();
        expectUsableAfter(processor, bytes, "random case " + std::to_string(i));
    }
}

TEST_F(StateFuzz, RandomBytesAfterAValidType)
{
    for (int i = 0; i < 500; ++i)
    {
        // ValueTree's binary form begins with the type as a zero-terminated string, so these
        // inputs get past the type and reach what is read after it.
        Bytes bytes{'T', 'e', 's', 's', 'a', 'r', 'y', 'l', 0};
        for (size_t n = below(256); n > 0; --n)
            bytes.push_back(anyByte());
        expectUsableAfter(processor, bytes, "typed random case " + std::to_string(i));
    }
}

TEST_F(StateFuzz, DamagedValidStates)
{
    for (int i = 0; i < 1500; ++i)
    {
        auto bytes = valid;
        // One to eight overwrites, possibly at the same position. bytes is never empty because a
        // valid state is not.
        for (size_t n = 1 + below(8); n > 0; --n)
            bytes[below(bytes.size())] = anyByte();
        expectUsableAfter(processor, bytes, "damaged case " + std::to_string(i));
    }
}

TEST_F(StateFuzz, HugeCountsSplicedIntoValidStates)
{
    const Bytes hugeCounts[] = {{0x04, 0xff, 0xff, 0xff, 0x7f},
                                {0x84, 0xff, 0xff, 0xff, 0x7f},
                                {0x04, 0, 0, 0, 0x40},
                                {0x03, 0xff, 0xff, 0xff},
                                {0x85, 1, 2, 3, 4, 5}};

    for (int i = 0; i < 500; ++i)
    {
        auto bytes = valid;
        const auto& count = hugeCounts[below(std::size(hugeCounts))];
        // at is below the size, so it can be 0 but never the end.
        const auto at = below(bytes.size());
        if (random() % 2 == 0)
            bytes.insert(bytes.begin() + static_cast<long>(at), count.begin(), count.end());
        else
            std::copy_n(count.begin(), std::min(count.size(), bytes.size() - at),
                        bytes.begin() + static_cast<long>(at));
        expectUsableAfter(processor, bytes, "spliced case " + std::to_string(i));
    }
}

TEST_F(StateFuzz, ValidStateCutAtEveryLength)
{
    // Length 0 is the empty input and the last length is the whole state.
    for (size_t length = 0; length <= valid.size(); ++length)
    {
        expectUsableAfter(processor, Bytes(valid.begin(), valid.begin() + static_cast<long>(length)),
                          "cut at " + std::to_string(length));
    }

    // The last cut is the whole state, which loads.
    EXPECT_EQ(stateOf(processor), juce::MemoryBlock(valid.data(), valid.size()));
}
