#include "HalfBandDesign.h"
#include "HalfBandOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using JuceOversampling = juce::dsp::Oversampling<float>;

std::unique_ptr<JuceOversampling> makeReference(int numChannels, int numStages, int maxBlockSize)
{
    auto reference =
        std::make_unique<JuceOversampling>(static_cast<size_t>(numChannels), static_cast<size_t>(numStages),
                                           JuceOversampling::filterHalfBandPolyphaseIIR, true, false);
    reference->initProcessing(static_cast<size_t>(maxBlockSize));
    return reference;
}

bool sameBits(float a, float b)
{
    // Both NaN counts as the same: the payload of a NaN is not part of any result.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

/** The index of the first sample that differs, or -1. */
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;

    for (size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i]))
            return static_cast<long>(i);

    return -1;
}

// The framework's filter design for each stage, through its own functions.
TEST(HalfBandDesign, CoefficientsAndLatencyAreTheFrameworksBitForBit)
{
    using FilterDesign = juce::dsp::FilterDesign<float>;

    for (int index = 0; index < 4; ++index)
    {
        SCOPED_TRACE(testing::Message() << "stage " << index);
        const auto ours = HalfBandDesign::maximumQualityStage(index);
        const float scale = index == 0 ? 0.5f : 1.0f;
        const auto n = static_cast<float>(index);

        const auto check = [](const HalfBandDesign::Filter& filter,
                              const FilterDesign::IIRPolyphaseAllpassStructure& structure)
        {
            ASSERT_EQ(filter.direct.size(), static_cast<size_t>(structure.directPath.size()));
            ASSERT_EQ(filter.delayed.size() + 1, static_cast<size_t>(structure.delayedPath.size()));

            for (size_t i = 0; i < filter.direct.size(); ++i)
                EXPECT_TRUE(sameBits(filter.direct[i],
                                     structure.directPath.getObjectPointer((int)i)->coefficients[0]));

            // The framework's delayed branch begins with a plain delay of one sample.
            for (size_t i = 0; i < filter.delayed.size(); ++i)
                EXPECT_TRUE(sameBits(filter.delayed[i],
                                     structure.delayedPath.getObjectPointer((int)i + 1)->coefficients[0]));
        };

        check(ours.up, FilterDesign::designIIRLowpassHalfBandPolyphaseAllpassMethod(0.10f * scale,
                                                                                    -90.0f + 10.0f * n));
        check(ours.down, FilterDesign::designIIRLowpassHalfBandPolyphaseAllpassMethod(0.12f * scale,
                                                                                      -75.0f + 10.0f * n));

        // The whole cascade's fractional latency, as the framework reports it.
        const auto reference = makeReference(1, index + 1, 1);
        EXPECT_TRUE(
            sameBits(HalfBandDesign::maximumQualityLatency(index + 1), reference->getLatencyInSamples()))
            << HalfBandDesign::maximumQualityLatency(index + 1) << " against "
            << reference->getLatencyInSamples();
    }

    for (int stages = 1; stages <= 3; ++stages)
    {
        EXPECT_EQ(HalfBandOversampler(stages).getLatencyInSamples(),
                  makeReference(2, stages, 1)->getLatencyInSamples());
        EXPECT_EQ(HalfBandOversampler(stages).getFactor(), 1 << stages);
    }
}

/** Per channel, a signal as long as the longest schedule plays. */
using Signal = std::vector<std::vector<float>>;

Signal noise(int numChannels, int length)
{
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    Signal signal(static_cast<size_t>(numChannels));

    for (auto& channel : signal)
        for (int i = 0; i < length; ++i)
            channel.push_back(uniform(generator));

    return signal;
}

/** A sine sweep from 20 Hz to the base rate's Nyquist frequency, the channels a quarter turn apart. */
Signal sweep(int numChannels, int length)
{
    Signal signal(static_cast<size_t>(numChannels));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        double phase = channel * juce::MathConstants<double>::halfPi;

        for (int i = 0; i < length; ++i)
        {
            const double frequency = 20.0 * std::pow(24000.0 / 20.0, double(i) / length) / 48000.0;
            phase += juce::MathConstants<double>::twoPi * frequency;
            signal[(size_t)channel].push_back(0.9f * (float)std::sin(phase));
        }
    }

    return signal;
}

/** One impulse per channel, at different times, then silence: the filters ring down through the
    range where the state is snapped to zero. */
Signal impulse(int numChannels, int length)
{
    Signal signal(static_cast<size_t>(numChannels), std::vector<float>(static_cast<size_t>(length), 0.0f));

    for (int channel = 0; channel < numChannels; ++channel)
        signal[(size_t)channel][(size_t)(3 + 17 * channel)] = 1.0f;

    return signal;
}

/** Noise with a burst of huge and non-finite samples in it. */
Signal hostile(int numChannels, int length)
{
    auto signal = noise(numChannels, length);

    for (auto& channel : signal)
    {
        channel[100] = std::numeric_limits<float>::infinity();
        channel[101] = -std::numeric_limits<float>::infinity();
        channel[200] = std::numeric_limits<float>::quiet_NaN();
        channel[300] = 3.0e38f;
        channel[301] = 1.0e-40f;
    }

    return signal;
}

/** What an oversampler gave, per channel: the up-sampled signal and the down-sampled one. */
struct Output
{
    std::vector<std::vector<float>> up, down;
};

/** Runs the signal through in blocks of the schedule's sizes, in turn, over `length` samples.
    Between up- and down-sampling the oversampled signal is bent by a soft clipper, so that the
    down-sampling filters see what lies above the base band too. */
template <class Up, class Down>
Output play(const Signal& signal, int length, const std::vector<int>& schedule, int factor, Up&& up,
            Down&& down)
{
    const auto numChannels = static_cast<int>(signal.size());
    Output output{Signal(signal.size()), Signal(signal.size())};
    std::vector<float> block;
    int position = 0;

    for (size_t turn = 0; position < length; ++turn)
    {
        const int numSamples = std::min(schedule[turn % schedule.size()], length - position);
        std::vector<const float*> in;
        std::vector<std::vector<float>> out(signal.size(), std::vector<float>((size_t)numSamples));
        std::vector<float*> outPointers;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            in.push_back(signal[(size_t)channel].data() + position);
            outPointers.push_back(out[(size_t)channel].data());
        }

        float* const* oversampled = up(in.data(), numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            float* samples = oversampled[channel];
            auto& upChannel = output.up[(size_t)channel];
            upChannel.insert(upChannel.end(), samples, samples + numSamples * factor);

            for (int i = 0; i < numSamples * factor; ++i)
                samples[i] = std::tanh(2.0f * samples[i]);
        }

        down(outPointers.data(), numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            output.down[(size_t)channel].insert(output.down[(size_t)channel].end(),
                                                out[(size_t)channel].begin(), out[(size_t)channel].end());

        position += numSamples;
    }

    return output;
}

Output playReference(JuceOversampling& reference, const Signal& signal, int length,
                     const std::vector<int>& schedule)
{
    juce::dsp::AudioBlock<float> upBlock;
    const auto numChannels = signal.size();

    return play(
        signal, length, schedule, (int)reference.getOversamplingFactor(),
        [&](const float* const* in, int numSamples)
        {
            juce::dsp::AudioBlock<const float> input(in, numChannels, (size_t)numSamples);
            upBlock = reference.processSamplesUp(input);
            static thread_local std::vector<float*> pointers;
            pointers.clear();
            for (size_t channel = 0; channel < numChannels; ++channel)
                pointers.push_back(upBlock.getChannelPointer(channel));
            return pointers.data();
        },
        [&](float* const* out, int numSamples)
        {
            juce::dsp::AudioBlock<float> output(out, numChannels, (size_t)numSamples);
            reference.processSamplesDown(output);
        });
}

Output playOurs(HalfBandOversampler& oversampler, const Signal& signal, int length,
                const std::vector<int>& schedule)
{
    const auto numChannels = static_cast<int>(signal.size());

    return play(
        signal, length, schedule, oversampler.getFactor(),
        [&](const float* const* in, int numSamples)
        {
            const auto block = oversampler.processUp(in, numChannels, numSamples);
            EXPECT_EQ(block.numSamples, numSamples * oversampler.getFactor());
            return block.channels;
        },
        [&](float* const* out, int numSamples) { oversampler.processDown(out, numChannels, numSamples); });
}

void expectSame(const Output& ours, const Output& reference)
{
    for (size_t channel = 0; channel < ours.up.size(); ++channel)
    {
        EXPECT_EQ(firstDifference(ours.up[channel], reference.up[channel]), -1) << "up, channel " << channel;
        EXPECT_EQ(firstDifference(ours.down[channel], reference.down[channel]), -1)
            << "down, channel " << channel;
    }
}

struct Schedule
{
    const char* name;
    std::vector<int> blockSizes;
};

const Schedule schedules[] = {
    {"1", {1}},       {"2", {2}},
    {"3", {3}},       {"31", {31}},
    {"64", {64}},     {"511", {511}},
    {"512", {512}},   {"4096", {4096}},
    {"8192", {8192}}, {"varying", {1, 512, 7, 8192, 0, 64, 3, 4095, 2, 1000}},
};

constexpr int maxBlockSize = 8192;
constexpr int signalLength = 20000;

// Bit for bit what the framework's oversampler gives, up and down, at every factor, for mono and
// stereo, over block sizes from 1 to 8192 (varying from call to call too), on noise, a sweep, an
// impulse and a signal with non-finite samples, and again after a reset.
TEST(HalfBandOversampler, GivesTheFrameworksOutputBitForBit)
{
    const struct
    {
        const char* name;
        Signal (*make)(int, int);
    } signals[] = {{"noise", noise}, {"sweep", sweep}, {"impulse", impulse}, {"non-finite", hostile}};

    for (int numChannels = 1; numChannels <= 2; ++numChannels)
    {
        for (int stages = 1; stages <= 3; ++stages)
        {
            auto reference = makeReference(numChannels, stages, maxBlockSize);
            HalfBandOversampler ours(stages);
            ours.prepare(numChannels, maxBlockSize);

            for (const auto& signal : signals)
            {
                const auto input = signal.make(numChannels, signalLength);

                for (const auto& schedule : schedules)
                {
                    SCOPED_TRACE(testing::Message()
                                 << numChannels << " channel(s), " << (1 << stages) << "x, " << signal.name
                                 << ", blocks of " << schedule.name);
                    // The signals are shorter where each block is a single sample.
                    const int length = schedule.blockSizes == std::vector<int>{1} ? 3000 : signalLength;

                    reference->reset();
                    ours.reset();
                    expectSame(playOurs(ours, input, length, schedule.blockSizes),
                               playReference(*reference, input, length, schedule.blockSizes));
                }
            }
        }
    }
}

// The processor's paths in one pass, as the processor runs them: the stereo dry and main signals
// up and down, and the side chain up through a two-channel oversampler that is given its first
// channel only. Bit for bit what the framework's three oversamplers give one after the other.
TEST(HalfBandOversampler, RunsSeveralSignalsInOnePassAsTheFrameworkRunsThemOneByOne)
{
    const std::vector<int> blockSizes{512, 1, 3, 64, 8192, 7, 2, 4095, 333};
    const int length = 30000;
    const auto main = noise(2, length), dry = sweep(2, length), sideChain = hostile(2, length);
    const int upChannels[] = {2, 1, 2}; // dry, side chain, main

    for (int stages = 1; stages <= 3; ++stages)
    {
        SCOPED_TRACE(testing::Message() << (1 << stages) << "x");
        auto mainReference = makeReference(2, stages, maxBlockSize);
        auto dryReference = makeReference(2, stages, maxBlockSize);
        auto sideChainReference = makeReference(2, stages, maxBlockSize);
        HalfBandOversampler mainOurs(stages), dryOurs(stages), sideChainOurs(stages);

        for (auto* o : {&mainOurs, &dryOurs, &sideChainOurs})
            o->prepare(2, maxBlockSize);

        std::vector<float> ours[3][2], reference[3][2]; // main, dry, side chain; per channel
        int position = 0;

        for (size_t turn = 0; position < length; ++turn)
        {
            const int n = std::min(blockSizes[turn % blockSizes.size()], length - position);
            std::vector<float> mainOut[2], dryOut[2], mainOutRef[2], dryOutRef[2];
            const float *mainIn[2], *dryIn[2], *sideChainIn[2];
            float *mainTo[2], *dryTo[2], *mainToRef[2], *dryToRef[2];

            for (int c = 0; c < 2; ++c)
            {
                mainIn[c] = main[(size_t)c].data() + position;
                dryIn[c] = dry[(size_t)c].data() + position;
                sideChainIn[c] = sideChain[(size_t)c].data() + position;
                for (auto* v : {&mainOut[c], &dryOut[c], &mainOutRef[c], &dryOutRef[c]})
                    v->resize((size_t)n);
                mainTo[c] = mainOut[c].data();
                dryTo[c] = dryOut[c].data();
                mainToRef[c] = mainOutRef[c].data();
                dryToRef[c] = dryOutRef[c].data();
            }

            // Ours: dry, side chain and main up in one pass; main and dry down in another.
            HalfBandOversampler* upSet[] = {&dryOurs, &sideChainOurs, &mainOurs};
            const float* const* inputs[] = {dryIn, sideChainIn, mainIn};
            HalfBandOversampler::Block blocks[3];
            HalfBandOversampler::processUpTogether(upSet, inputs, upChannels, blocks, 3, n);

            for (int path = 0; path < 3; ++path)
            {
                EXPECT_EQ(blocks[path].numChannels, upChannels[path]);
                for (int c = 0; c < blocks[path].numChannels; ++c)
                    ours[path][c].insert(ours[path][c].end(), blocks[path].channels[c],
                                         blocks[path].channels[c] + blocks[path].numSamples);
            }

            for (int i = 0; i < blocks[2].numSamples; ++i)
                for (int c = 0; c < 2; ++c)
                    blocks[2].channels[c][i] = std::tanh(3.0f * blocks[2].channels[c][i]);

            HalfBandOversampler* downSet[] = {&mainOurs, &dryOurs};
            float* const* outputs[] = {mainTo, dryTo};
            const int downChannels[] = {2, 2};
            HalfBandOversampler::processDownTogether(downSet, outputs, downChannels, 2, n);

            // The framework's, one after the other.
            juce::dsp::AudioBlock<const float> dryBlock(dryIn, 2, (size_t)n),
                sideChainBlock(sideChainIn, 1, (size_t)n), mainBlock(mainIn, 2, (size_t)n);
            const juce::dsp::AudioBlock<float> upBlocks[] = {
                dryReference->processSamplesUp(dryBlock),
                sideChainReference->processSamplesUp(sideChainBlock),
                mainReference->processSamplesUp(mainBlock)};

            // The framework's view shows all the channels it was made for; only those given count.
            for (int path = 0; path < 3; ++path)
                for (int c = 0; c < upChannels[path]; ++c)
                    reference[path][c].insert(
                        reference[path][c].end(), upBlocks[path].getChannelPointer((size_t)c),
                        upBlocks[path].getChannelPointer((size_t)c) + upBlocks[path].getNumSamples());

            for (size_t i = 0; i < upBlocks[2].getNumSamples(); ++i)
                for (size_t c = 0; c < 2; ++c)
                    upBlocks[2].setSample((int)c, (int)i,
                                          std::tanh(3.0f * upBlocks[2].getSample((int)c, (int)i)));

            juce::dsp::AudioBlock<float> mainDown(mainToRef, 2, (size_t)n), dryDown(dryToRef, 2, (size_t)n);
            mainReference->processSamplesDown(mainDown);
            dryReference->processSamplesDown(dryDown);

            for (int c = 0; c < 2; ++c)
            {
                ASSERT_EQ(firstDifference(mainOut[c], mainOutRef[c]), -1) << "main down, block " << turn;
                ASSERT_EQ(firstDifference(dryOut[c], dryOutRef[c]), -1) << "dry down, block " << turn;
            }

            position += n;
        }

        const char* names[] = {"dry", "side chain", "main"};
        for (int path = 0; path < 3; ++path)
            for (int c = 0; c < upChannels[path]; ++c)
                EXPECT_EQ(firstDifference(ours[path][c], reference[path][c]), -1)
                    << names[path] << " up, channel " << c;
    }
}

// A channel left out of a block keeps its filters' state: its signal carries on in the next
// block that has it as if the blocks without it had not been.
TEST(HalfBandOversampler, AChannelLeftOutOfABlockCarriesOnWhereItWas)
{
    const int length = 6000;
    const auto signal = noise(2, length);

    for (int stages = 1; stages <= 3; ++stages)
    {
        SCOPED_TRACE(testing::Message() << (1 << stages) << "x");
        HalfBandOversampler pair(stages), rightAlone(stages);
        pair.prepare(2, 512);
        rightAlone.prepare(1, 512);
        std::vector<float> fromPair, fromAlone;
        std::vector<float> out[2]{std::vector<float>(512), std::vector<float>(512)};

        for (int start = 0, turn = 0; start + 512 <= length; start += 512, ++turn)
        {
            const float* in[] = {signal[0].data() + start, signal[1].data() + start};
            float* to[] = {out[0].data(), out[1].data()};
            const int channels = turn % 3 == 1 ? 1 : 2;
            const auto up = pair.processUp(in, channels, 512);
            pair.processDown(to, channels, 512);

            if (channels == 2)
            {
                fromPair.insert(fromPair.end(), up.channels[1], up.channels[1] + up.numSamples);
                fromPair.insert(fromPair.end(), out[1].begin(), out[1].end());

                const float* right[] = {in[1]};
                const auto alone = rightAlone.processUp(right, 1, 512);
                fromAlone.insert(fromAlone.end(), alone.channels[0], alone.channels[0] + alone.numSamples);
                float* rightTo[] = {out[1].data()};
                rightAlone.processDown(rightTo, 1, 512);
                fromAlone.insert(fromAlone.end(), out[1].begin(), out[1].end());
            }
        }

        EXPECT_EQ(firstDifference(fromPair, fromAlone), -1);
    }
}
} // namespace
