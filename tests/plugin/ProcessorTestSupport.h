/*
 * Shared helpers for the processor tests: reading and setting parameters by ID in their own units,
 * feeding generated signals through processBlock block by block, turning state into bytes and
 * value trees and back, and running the message loop so the parameter tree's state catches up with
 * parameter changes. The tests rely on the 48 kHz rate and 512-sample block set here.
 */
#pragma once

#include "FreshHome.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace TestSupport
{
// Used by sine to turn a frequency into a step per sample; blockSize is run's default block
// length.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using ::FreshHome;

inline juce::RangedAudioParameter& parameter(CorvathAudioProcessor& processor, const char* id)
{
    auto* p = processor.parameterTree->getParameter(id);
    EXPECT_NE(p, nullptr) << id;
    return *p;
}

/** Sets a parameter from outside, in its own units, as a host or the editor would. */
inline void set(CorvathAudioProcessor& processor, const char* id, float value)
{
    auto& p = parameter(processor, id);
    // Going through convertTo0to1 and setValueNotifyingHost makes the value snap to the step and
    // clamp to the range, as a host's input would.
    p.setValueNotifyingHost(p.convertTo0to1(value));
}

inline float raw(CorvathAudioProcessor& processor, const char* id)
{
    // Reads the atomic value that the tree keeps for audio, already in the parameter's units.
    return processor.parameterTree->getRawParameterValue(id)->load();
}

/** A signal as a function of the sample index and the channel. */
using Signal = std::function<float(int sampleIndex, int channel)>;

inline Signal sine(double frequency, float amplitude)
{
    // The phase comes from the absolute sample index, so blocks join with no jump: at 1000 Hz, n =
    // 48 gives 2*pi*1000*48/48000 = 2*pi, one full period.
    return [=](int n, int)
    {
        return amplitude * static_cast<float>(
                               std::sin(2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate));
    };
}

/** Runs consecutive blocks of a signal through the processor and returns everything it put out,
    one vector per channel. */
inline std::vector<std::vector<float>> run(CorvathAudioProcessor& processor, const Signal& signal,
                                           int numBlocks, int numChannels = 2,
                                           int samplesPerBlock = blockSize, int firstSample = 0)
{
    std::vector<std::vector<float>> out(static_cast<size_t>(numChannels));
    juce::AudioBuffer<float> buffer(numChannels, samplesPerBlock);
    juce::MidiBuffer midi;

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < samplesPerBlock; ++i)
                buffer.setSample(ch, i, signal(firstSample + b * samplesPerBlock + i, ch));

        // The one buffer is processed in place and refilled for each block, so its output is
        // copied out before the next fill.
        processor.processBlock(buffer, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            out[static_cast<size_t>(ch)].insert(out[static_cast<size_t>(ch)].end(), buffer.getReadPointer(ch),
                                                buffer.getReadPointer(ch) + samplesPerBlock);
    }

    return out;
}

inline juce::MemoryBlock stateOf(CorvathAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

inline juce::MemoryBlock bytesOf(const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    // false makes the stream write from the start of block instead of appending to it; the flush
    // makes sure every byte is in block before it is returned.
    juce::MemoryOutputStream out(block, false);
    tree.writeToStream(out);
    out.flush();
    return block;
}

inline juce::ValueTree treeOf(const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData(block.getData(), block.getSize());
}

inline void setState(CorvathAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

/** Lets the parameter tree's timer copy parameter changes into the state. */
inline void letTreeCatchUp()
{
    // Runs the message loop for 700 ms so the tree's timer gets a chance to fire.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(700);
}

inline juce::AudioProcessor::BusesLayout layout(const juce::AudioChannelSet& in,
                                                const juce::AudioChannelSet& out)
{
    // One input bus and one output bus, for asking the processor whether a layout is supported.
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add(in);
    l.outputBuses.add(out);
    return l;
}

inline bool allFinite(const std::vector<std::vector<float>>& channels)
{
    for (const auto& channel : channels)
        for (float v : channel)
            if (!std::isfinite(v))
                return false;
    return true;
}
} // namespace TestSupport
