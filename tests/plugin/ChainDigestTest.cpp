// The chain's output at the settings the peers benchmark measures, held bit for bit: a change
// of how the chain computes (its stages, its oversamplers) must not change what it computes.
//
// Each case plays one second of the same stereo noise through a processor and hashes every
// output sample's bits. The digests were recorded from the chain as it stood before it was split
// into stages (commit 538f71b), by running this test and copying the digests its failures print. They
// may change only with a deliberate change of the chain's arithmetic (the engine, a filter, the
// order of a stage's operations); record them again then, the same way, and say why in the
// commit. A clang build may round differently from a GCC build, as an earlier side-chain filter
// did, so it has digests of its own, recorded the same way with `scripts/sanitize asan` (the
// ThreadSanitizer build rounds the side-chain filter otherwise again, and leaves this test out).

#include "ProcessorTestSupport.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace TestSupport;

namespace
{
/** Stereo noise shaped towards pink by a leaky integrator, about -12 dBFS peak, from a fixed-seed
    xorshift generator, so that every run and every library gives the same samples. */
std::vector<float> noise(int numFrames)
{
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    float level[2] = {};
    std::vector<float> samples;

    for (int n = 0; n < numFrames; ++n)
    {
        for (float& channelLevel : level)
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const auto white = static_cast<float>(static_cast<double>(state >> 11) * 0x1.0p-52 - 1.0);
            channelLevel = 0.97f * channelLevel + 0.03f * white;
            samples.push_back(2.0f * channelLevel);
        }
    }

    return samples;
}

/** 64-bit FNV-1a over the bits of the samples. */
std::uint64_t digest(const std::vector<float>& samples)
{
    std::uint64_t hash = 0xcbf29ce484222325u;

    for (const float sample : samples)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &sample, sizeof bits);

        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3u;
        }
    }

    return hash;
}

using Parameters = std::vector<std::pair<const char*, float>>;

struct Case
{
    const char* name;
    int os;
    Parameters parameters; // beside the benchmark's threshold and ratio
    int numChannels;
    std::vector<int> blockSizes; // the host's blocks, in turn; the processor is prepared for 512
    std::uint64_t expected, expectedWithClang;
};

/** One second of output, the channels interleaved. */
std::vector<float> play(const Case& c)
{
    CorvathAudioProcessor processor;

    if (c.numChannels == 1)
    {
        EXPECT_TRUE(
            processor.setBusesLayout(layout(juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    }

    set(processor, "knob3", 24.0f);
    set(processor, "knob4", 4.0f);
    set(processor, "os", static_cast<float>(c.os));

    for (const auto& [id, value] : c.parameters)
        set(processor, id, value);

    processor.prepareToPlay(sampleRate, blockSize);

    const int numFrames = static_cast<int>(sampleRate);
    const auto input = noise(numFrames);
    std::vector<float> output;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    for (int start = 0, block = 0; start < numFrames; ++block)
    {
        const int length =
            std::min(c.blockSizes[static_cast<size_t>(block) % c.blockSizes.size()], numFrames - start);
        buffer.setSize(c.numChannels, length, false, false, true);

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample(ch, i, input[static_cast<size_t>(2 * (start + i) + ch)]);

        processor.processBlock(buffer, midi);

        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < c.numChannels; ++ch)
                output.push_back(buffer.getSample(ch, i));

        start += length;
    }

    return output;
}
} // namespace

TEST(ChainDigest, OutputAtTheBenchmarksSettingsIsUnchangedBitForBit)
{
    // The peers benchmark's rows: its settings alone and with each feature, then all of them.
    // clang-format off
    const Parameters none, sideChain{{"sideChain power", 1.0f}}, lift{{"knob9", 1.5f}}, dry{{"knob1", 50.0f}},
        autoRelease{{"knob6", 6.0f}};
    const Parameters everything{{"sideChain power", 1.0f}, {"knob9", 1.5f}, {"knob1", 50.0f}, {"knob6", 6.0f},
                                {"transX power", 1.0f}, {"AutoGain power", 1.0f}};
    // clang-format on
    const std::vector<int> benchmark{blockSize};
    // Shorter blocks, single samples and a block longer than prepared, which runs in two slices.
    const std::vector<int> many{blockSize, 1, 100, 37, 2 * blockSize, 300};

    // clang-format off
    const Case cases[] = {
        {"defaults, os off", 0, none, 2, benchmark, 0x465eb498c42339d0, 0x465eb498c42339d0},
        {"defaults, os 2x", 1, none, 2, benchmark, 0xda111759168c22f9, 0xda111759168c22f9},
        {"defaults, os 4x", 2, none, 2, benchmark, 0x7ec1f9d0112cdaed, 0x7ec1f9d0112cdaed},
        {"defaults, os 8x", 3, none, 2, benchmark, 0xfac816d1d70f24b8, 0xfac816d1d70f24b8},
        {"side chain, os off", 0, sideChain, 2, benchmark, 0x0f0f71ea5f15568c, 0x0f0f71ea5f15568c},
        {"side chain, os 8x", 3, sideChain, 2, benchmark, 0xb87888ace8d4fc83, 0xb87888ace8d4fc83},
        {"lift 1.5, os off", 0, lift, 2, benchmark, 0xc16a06f193a55e1e, 0xc16a06f193a55e1e},
        {"lift 1.5, os 8x", 3, lift, 2, benchmark, 0xf00bb84699452ce8, 0xf00bb84699452ce8},
        {"dry 50 %, os off", 0, dry, 2, benchmark, 0xf9dc07f0ca41f4c5, 0xf9dc07f0ca41f4c5},
        {"dry 50 %, os 8x", 3, dry, 2, benchmark, 0x575d07a7f89f5289, 0x575d07a7f89f5289},
        {"auto release, os off", 0, autoRelease, 2, benchmark, 0xb3079384e0165740, 0xb3079384e0165740},
        {"auto release, os 8x", 3, autoRelease, 2, benchmark, 0x36bff00a97931e4a, 0x36bff00a97931e4a},
        {"everything on, os off", 0, everything, 2, benchmark, 0x698e4cbd123c4a9b, 0x698e4cbd123c4a9b},
        {"everything on, os 2x", 1, everything, 2, benchmark, 0x8a3dc69100f6459f, 0x8a3dc69100f6459f},
        {"everything on, os 4x", 2, everything, 2, benchmark, 0xbd0c11802897da23, 0xbd0c11802897da23},
        {"everything on, os 8x", 3, everything, 2, benchmark, 0xade0d6b1cdaa7095, 0xade0d6b1cdaa7095},
        {"everything on, os 4x, mono", 2, everything, 1, benchmark, 0x7a8aa08220201485, 0x7a8aa08220201485},
        {"everything on, os 8x, host blocks of many lengths", 3, everything, 2, many, 0xf50ed157ecb1b63a,
         0xf50ed157ecb1b63a},
    };
    // clang-format on

    for (const auto& c : cases)
    {
#if defined(__clang__)
        const auto expected = c.expectedWithClang;
#else
        const auto expected = c.expected;
#endif
        const auto actual = digest(play(c));
        EXPECT_EQ(actual, expected) << c.name << ": the digest is now 0x" << std::hex << actual;
    }
}
