/*
 * Turns the processor's cached parameter values into one block's stage settings, reading each
 * value once. Decibel values become linear gains, stepped values become zero-based enum indices or
 * a row of the Freq table, and any NaN value is replaced by a fallback. The chosen Freq row feeds
 * both the side-chain and the lift settings, and the side-chain switch also lowers the
 * compressor's threshold.
 */
#include "BlockSettings.h"

#include "PluginProcessor.h"

#include <cmath>

namespace
{
using Vca = Wendrake::Compressor::Vca<float>;

/** One row of the "Freq" knob: it sets the side-chain high-pass, the lift and the side-chain
    level together. */
struct FreqRow
{
    float sideChainCutoffHz;
    float sideChainResonance;
    float liftFrequencyHz;
    float liftQ;
    float sideChainGain;
};

constexpr FreqRow freqRows[] = {
    {30.0f, 0.1f, 40.0f, 0.1f, 3.0f},   {60.0f, 0.3f, 60.0f, 0.3f, 0.5f},   {105.0f, 0.5f, 80.0f, 0.3f, 0.2f},
    {125.0f, 0.7f, 100.0f, 0.5f, 0.2f}, {185.0f, 1.0f, 150.0f, 1.0f, 0.1f},
};

constexpr int numRatioSteps = 4;
constexpr int numAttackSteps = 6;
constexpr int numReleaseSteps = 6;
constexpr int numFreqSteps = 5;

/** A parameter's raw value, or the fallback when a host or a damaged state has made it NaN. */
float readValue(const std::atomic<float>* value, float fallback) noexcept
{
    const float v = value->load();
    return std::isnan(v) ? fallback : v;
}

/** The table row (0 based) that a stepped parameter's raw value 1..numSteps selects. */
int stepIndex(const std::atomic<float>* value, int numSteps) noexcept
{
    const float v = readValue(value, 1.0f);
    // Clamps to 1..numSteps, truncates, then shifts to zero-based: with four steps a raw 2.7 gives
    // index 1, a raw 0 gives 0 and a raw 9 gives 3.
    return juce::jlimit(0, numSteps - 1,
                        static_cast<int>(juce::jlimit(1.0f, static_cast<float>(numSteps), v)) - 1);
}

float decibelsToGain(float decibels) noexcept
{
    return juce::Decibels::decibelsToGain(decibels);
}
} // namespace

int BlockSettings::readOversampling(const CorvathAudioProcessor& processor) noexcept
{
    // Truncates, so a raw 2.9 selects index 2.
    return juce::jlimit(0, 3, static_cast<int>(readValue(processor.oversamplingValue, 0.0f)));
}

BlockSettings BlockSettings::read(const CorvathAudioProcessor& p) noexcept
{
    BlockSettings settings;
    settings.oversampling = readOversampling(p);

    // The parameter is a percentage: 25 gives a dry share of 0.25 and a wet gain of 0.75.
    const float dryShare = readValue(p.wetDryValue, 0.0f) / 100.0f;
    settings.wetGain = 1.0f - dryShare;
    settings.dry = {dryShare, settings.oversampling};

    const float inputGainDb = readValue(p.inputGainValue, 0.0f);
    settings.inputGain = decibelsToGain(inputGainDb);

    const int ratioIndex = stepIndex(p.ratioValue, numRatioSteps);
    // A raw threshold of 20 with 6 dB of input gain gives -20 - 6 = -26 dB, so raising the input
    // gain lowers the threshold by as much.
    const float thresholdDb = -readValue(p.thresholdValue, -10.0f) - inputGainDb;
    const float makeUpDb = readValue(p.makeupGainValue, 0.0f);
    settings.makeUpGain = decibelsToGain(makeUpDb);

    if (readValue(p.autoGainValue, 0.0f) != 0.0f)
    {
        // With a threshold of -26 dB, the first ratio adds 2 × -26 / -12 ≈ 4.33 dB and every other
        // ratio 2 × -26 / -9 ≈ 5.78 dB.
        const float compensationDb =
            ratioIndex == 0 ? 2.0f * thresholdDb / -12.0f : 2.0f * thresholdDb / -9.0f;
        settings.compensatedGain = decibelsToGain(makeUpDb + compensationDb);
    }

    const bool sideChainOn = readValue(p.sideChainValue, 0.0f) != 0.0f;
    const auto& row = freqRows[stepIndex(p.freqValue, numFreqSteps)];
    settings.sideChain = {sideChainOn, row.sideChainCutoffHz, row.sideChainResonance, row.sideChainGain};

    // With the side chain on, the threshold sits 10 dB lower, for example -36 dB instead of -26
    // dB.
    settings.compressor = {static_cast<Vca::RatioType>(ratioIndex),
                           static_cast<Vca::AttackType>(stepIndex(p.attackValue, numAttackSteps)),
                           static_cast<Vca::ReleaseType>(stepIndex(p.releaseValue, numReleaseSteps)),
                           sideChainOn ? thresholdDb - 10.0f : thresholdDb, sideChainOn};

    settings.transX = readValue(p.transXValue, 0.0f) != 0.0f;
    settings.lift = {row.liftFrequencyHz, row.liftQ, readValue(p.liftValue, 1.0f)};
    return settings;
}
