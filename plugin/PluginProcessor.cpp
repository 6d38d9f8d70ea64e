#include "PluginProcessor.h"

#include "NeedlePosition.h"
#include "ParameterIds.h"
#include "ProcessorPresetManager.h"
#include "StateBytesCheck.h"
#include "SwitchParameter.h"
#include "TransXSaturation.h"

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

/** Longest stretch the chain runs in one go. The framework's gain stages keep one gain per sample
    on the stack, so a host's huge maximum block size must not become one huge slice. */
constexpr int maxSliceLength = 4096;

/** The latest input samples, kept to take the dry oversamplers' filters up again after a rest:
    their memory of older samples has died away to about a millionth by then. */
constexpr int dryHistoryLength = 256;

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
    return juce::jlimit(0, numSteps - 1,
                        static_cast<int>(juce::jlimit(1.0f, static_cast<float>(numSteps), v)) - 1);
}

float decibelsToGain(float decibels) noexcept
{
    return juce::Decibels::decibelsToGain(decibels);
}

juce::dsp::IIR::Coefficients<float>::Ptr makeFlatLiftCoefficients()
{
    return juce::dsp::IIR::Coefficients<float>::makePeakFilter(44100.0, 20.0f, 1.0f, 1.0f);
}

/** Input samples beyond this magnitude (about 360 dB above full scale) are no audio but the
    output of something upstream that blew up. Below it, every gain and filter of the chain stays
    far inside the float range. */
constexpr float largestUsableSample = 1.0e18f;

/** Treats every input sample that is not finite, or too large to be audio, as silence, so that
    no filter, oversampler or engine state of the chain ever holds a value that is not finite. */
void silenceUnusableSamples(const juce::dsp::AudioBlock<float>& block) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer(channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = std::abs(samples[i]) <= largestUsableSample ? samples[i] : 0.0f;
    }
}

/** A gain stage over a block. A stage that has finished its ramp multiplies every sample by its
    target, which a plain multiplication does at less cost, and a target of 1 changes nothing. */
void applyGain(juce::dsp::Gain<float>& gain, juce::dsp::AudioBlock<float>& block) noexcept
{
    if (gain.isSmoothing())
        gain.process(juce::dsp::ProcessContextReplacing<float>(block));
    else if (const float target = gain.getGainLinear(); target != 1.0f)
        block.multiplyBy(target);
}

const juce::Identifier valueProperty("value");

bool hasNaNValue(const juce::ValueTree& child)
{
    return child.hasProperty(valueProperty) &&
           std::isnan(static_cast<double>(child.getProperty(valueProperty)));
}
} // namespace

//==============================================================================
CorvathAudioProcessor::CorvathAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      liftFilters{{juce::dsp::IIR::Filter<float>(makeFlatLiftCoefficients()),
                   juce::dsp::IIR::Filter<float>(makeFlatLiftCoefficients())}}
{
    auto layout = generateLayout();
    parameterTree =
        std::make_unique<juce::AudioProcessorValueTreeState>(*this, nullptr, "Tessaryl", std::move(layout));

    const auto presetFolder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                  .getChildFile("Quorvane/Presets/Tessaryl/");
    presetManager = std::make_unique<ProcessorPresetManager>(*this, *parameterTree, presetFolder);

    inputGainValue = parameterTree->getRawParameterValue(ParameterIds::inputGain);
    makeupGainValue = parameterTree->getRawParameterValue(ParameterIds::makeupGain);
    wetDryValue = parameterTree->getRawParameterValue(ParameterIds::wetDry);
    autoGainValue = parameterTree->getRawParameterValue(ParameterIds::autoGain);
    sideChainValue = parameterTree->getRawParameterValue(ParameterIds::sideChain);
    transXValue = parameterTree->getRawParameterValue(ParameterIds::transX);
    oversamplingValue = parameterTree->getRawParameterValue(ParameterIds::oversampling);
    attackValue = parameterTree->getRawParameterValue(ParameterIds::attack);
    ratioValue = parameterTree->getRawParameterValue(ParameterIds::ratio);
    releaseValue = parameterTree->getRawParameterValue(ParameterIds::release);
    freqValue = parameterTree->getRawParameterValue(ParameterIds::freq);
    thresholdValue = parameterTree->getRawParameterValue(ParameterIds::threshold);
    liftValue = parameterTree->getRawParameterValue(ParameterIds::lift);
}

CorvathAudioProcessor::~CorvathAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout CorvathAudioProcessor::generateLayout()
{
    using Range = juce::NormalisableRange<float>;
    using FloatAttributes = juce::AudioParameterFloatAttributes;
    using BoolAttributes = juce::AudioParameterBoolAttributes;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    const auto addFloat =
        [&layout](const char* id, const char* name, Range range, float defaultValue, const char* label)
    {
        layout.add(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID{id, 0}, name, range, defaultValue, FloatAttributes().withLabel(label)));
    };

    addFloat(ParameterIds::wetDry, "Wet/Dry", Range(0.0f, 100.0f, 0.0001f, 1.0f), 0.0f, "Knob1");
    addFloat(ParameterIds::inputGain, "Input Gain", Range(-48.0f, 24.0f, 0.1f, 1.8f), 0.0f, "Knob2");
    addFloat(ParameterIds::threshold, "Threshold", Range(-10.0f, 24.0f, 0.001f, 1.0f), -10.0f, "Knob3");
    addFloat(ParameterIds::ratio, "Ratio", Range(1.0f, 4.0f, 1.0f, 1.0f), 1.0f, "Knob4");
    addFloat(ParameterIds::attack, "Attack", Range(1.0f, 6.0f, 1.0f, 1.0f), 1.0f, "Knob5");
    addFloat(ParameterIds::release, "Release", Range(1.0f, 6.0f, 1.0f, 1.0f), 1.0f, "Knob6");
    addFloat(ParameterIds::makeupGain, "Makeup Gain", Range(-48.0f, 24.0f, 0.1f, 1.8f), 0.0f, "Knob7");
    addFloat(ParameterIds::freq, "Freq", Range(1.0f, 5.0f, 1.0f, 1.0f), 1.0f, "Knob8");
    addFloat(ParameterIds::lift, "Lift", Range(1.0f, 2.0f, 0.0001f, 1.0f), 1.0f, "Knob9");

    const auto addSwitch = [&layout](const char* id, const char* nameAndLabel)
    {
        layout.add(std::make_unique<SwitchParameter>(juce::ParameterID{id, 0}, nameAndLabel, false,
                                                     BoolAttributes().withLabel(nameAndLabel)));
    };

    addSwitch(ParameterIds::autoGain, "AutoGain Power");
    addSwitch(ParameterIds::sideChain, "sideChain Power");
    addSwitch(ParameterIds::transX, "transX Power");

    layout.add(std::make_unique<juce::AudioParameterChoice>(
        juce::ParameterID{ParameterIds::oversampling, 0}, "OverSampling", oversamplingChoices, 0,
        juce::AudioParameterChoiceAttributes().withLabel("Oversampling Factor")));

    return layout;
}

//==============================================================================
const juce::String CorvathAudioProcessor::getName() const
{
    return "Tessaryl";
}

double CorvathAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool CorvathAudioProcessor::acceptsMidi() const
{
    return false;
}

bool CorvathAudioProcessor::producesMidi() const
{
    return false;
}

bool CorvathAudioProcessor::isMidiEffect() const
{
    return false;
}

bool CorvathAudioProcessor::hasEditor() const
{
    return true;
}

int CorvathAudioProcessor::getNumPrograms()
{
    return 1;
}

int CorvathAudioProcessor::getCurrentProgram()
{
    return 0;
}

void CorvathAudioProcessor::setCurrentProgram(int) {}

const juce::String CorvathAudioProcessor::getProgramName(int)
{
    return {};
}

void CorvathAudioProcessor::changeProgramName(int, const juce::String&) {}

bool CorvathAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void CorvathAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int k = juce::jlimit(0, 3, static_cast<int>(readValue(oversamplingValue, 0.0f)));
    currentOversampling = k;

    const int numChannels = getTotalNumOutputChannels();
    // A host that announces no block size still gets buffers that can hold one sample.
    const int maxBlockSize = juce::jmax(1, maximumExpectedSamplesPerBlock);

    // The chain runs in slices of at most this many samples.
    const int maxSliceSize = juce::jmin(maxBlockSize, maxSliceLength);

    for (auto* set : {&mainOversamplers, &sideChainOversamplers, &dryOversamplers})
    {
        // The side chain's oversamplers only ever take the left channel.
        const auto channels = static_cast<size_t>(set == &sideChainOversamplers ? 1 : numChannels);

        for (size_t i = 0; i < set->size(); ++i)
        {
            (*set)[i] = std::make_unique<juce::dsp::Oversampling<float>>(
                channels, i + 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            // The framework multiplies the base-rate block size it is given by the factor itself.
            (*set)[i]->initProcessing(static_cast<size_t>(maxSliceSize));
        }
    }

    applyOversampling(k, sampleRate);

    for (auto& filter : liftFilters)
        filter.reset();

    sideChainRunning = false;
    dryRunning = true;

    compressor.setSideChain(false);
    compressor.setAttack(Vca::Ms0_1);
    compressor.setRatio(Vca::Ratio2);
    compressor.setRelease(Vca::Ms100);
    compressor.setMakeUp(1.0f);

    const juce::dsp::ProcessSpec spec{sampleRate, static_cast<juce::uint32>(maxBlockSize),
                                      static_cast<juce::uint32>(numChannels)};

    sideChainFilter.prepare(spec);
    sideChainFilter.setMode(juce::dsp::LadderFilterMode::HPF24);

    for (auto* gain : {&inputGain, &outputGain, &dryGain, &wetGain})
    {
        gain->prepare(spec);
        gain->setRampDurationSeconds(0.02);
    }

    // The copies live at their full size from here on, so no block ever allocates.
    dryBuffer.setSize(numChannels, maxSliceSize);
    dryHistory.setSize(numChannels, dryHistoryLength);
    dryHistory.clear();
    dryHistoryEnd = 0;
    sideChainBuffer.setSize(1, maxSliceSize); // the detector hears only the left input

    preparedSampleRate = sampleRate;
    liftFlatSamples = liftSettlingSamples(); // the filters were just cleared: they rest
    preparedChannels = numChannels;
    preparedBlockSize = maxBlockSize;
}

void CorvathAudioProcessor::releaseResources()
{
    for (auto& filter : liftFilters)
        filter.reset();

    sideChainFilter.reset();
}

void CorvathAudioProcessor::rememberDryInput(const juce::dsp::AudioBlock<float>& input)
{
    const int length = dryHistory.getNumSamples();
    const auto channels =
        juce::jmin(input.getNumChannels(), static_cast<size_t>(dryHistory.getNumChannels()));

    // Only the latest samples are kept, in at most two stretches of the ring.
    const int count = juce::jmin(static_cast<int>(input.getNumSamples()), length);
    const auto first = input.getNumSamples() - static_cast<size_t>(count);
    const int untilWrap = juce::jmin(count, length - dryHistoryEnd);

    for (size_t channel = 0; channel < channels; ++channel)
    {
        const float* source = input.getChannelPointer(channel) + first;
        float* ring = dryHistory.getWritePointer(static_cast<int>(channel));
        juce::FloatVectorOperations::copy(ring + dryHistoryEnd, source, untilWrap);
        juce::FloatVectorOperations::copy(ring, source + untilWrap, count - untilWrap);
    }

    dryHistoryEnd = (dryHistoryEnd + count) % length;
}

void CorvathAudioProcessor::restartDryPath(int k)
{
    for (auto& oversampler : dryOversamplers)
        oversampler->reset();

    if (k == 0)
        return;

    // The oversamplers' filters take up the latest input again, oldest sample first, in pieces
    // no longer than they were prepared for, so that the dry signal comes back as it would have
    // sounded had they never stopped.
    auto& oversampler = *dryOversamplers[static_cast<size_t>(k - 1)];
    const int length = dryHistory.getNumSamples();
    const int pieceLength = juce::jmin(preparedBlockSize, maxSliceLength);

    for (int replayed = 0; replayed < length;)
    {
        const int start = (dryHistoryEnd + replayed) % length;
        const int count = juce::jmin(pieceLength, length - replayed, length - start);

        for (int channel = 0; channel < dryHistory.getNumChannels(); ++channel)
            dryBuffer.copyFrom(channel, 0, dryHistory, channel, start, count);

        auto piece = juce::dsp::AudioBlock<float>(dryBuffer).getSubBlock(0, static_cast<size_t>(count));
        oversampler.processSamplesUp(piece);
        oversampler.processSamplesDown(piece);
        replayed += count;
    }
}

void CorvathAudioProcessor::applyOversampling(int k, double baseRate)
{
    if (k == 0)
    {
        setLatencySamples(0);
        compressor.init(static_cast<float>(baseRate));
        return;
    }

    // The filters' delay is fractional (4.96 samples at 8x): hosts compensate whole samples, and
    // the nearest one leaves the track least out of line.
    setLatencySamples(juce::roundToInt(mainOversamplers[static_cast<size_t>(k - 1)]->getLatencyInSamples()));
    compressor.init(static_cast<float>(baseRate * static_cast<double>(1 << k)));
}

//==============================================================================
void CorvathAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Never prepared: there is nothing to process with, so the audio passes untouched.
    if (preparedBlockSize == 0)
        return;

    const int numSamples = buffer.getNumSamples();

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, numSamples);

    const int k = juce::jlimit(0, 3, static_cast<int>(readValue(oversamplingValue, 0.0f)));

    if (k != currentOversampling)
    {
        applyOversampling(k, preparedSampleRate);
        currentOversampling = k;
    }

    const bool sideChainOn = readValue(sideChainValue, 0.0f) != 0.0f;
    const bool transXOn = readValue(transXValue, 0.0f) != 0.0f;
    const bool autoGainOn = readValue(autoGainValue, 0.0f) != 0.0f;

    const float dryShare = readValue(wetDryValue, 0.0f) / 100.0f;
    dryGain.setGainLinear(dryShare);
    wetGain.setGainLinear(1.0f - dryShare);

    // A dry share of 0 whose ramp has ended adds nothing: the dry copy and its oversamplers rest,
    // and start afresh under a gain that ramps up from 0 when the share comes back.
    const bool dryRuns = dryShare != 0.0f || dryGain.isSmoothing();

    if (dryRuns && !dryRunning)
        restartDryPath(k);

    dryRunning = dryRuns;

    const float inputGainDb = readValue(inputGainValue, 0.0f);
    inputGain.setGainLinear(decibelsToGain(inputGainDb));

    const int ratioIndex = stepIndex(ratioValue, numRatioSteps);
    compressor.setRatio(static_cast<Vca::RatioType>(ratioIndex));
    compressor.setAttack(static_cast<Vca::AttackType>(stepIndex(attackValue, numAttackSteps)));
    compressor.setRelease(static_cast<Vca::ReleaseType>(stepIndex(releaseValue, numReleaseSteps)));

    const float makeupDb = readValue(makeupGainValue, 0.0f);
    outputGain.setGainLinear(decibelsToGain(makeupDb));
    const float thresholdDb = -readValue(thresholdValue, -10.0f) - inputGainDb;

    if (autoGainOn)
    {
        const float compensationDb =
            ratioIndex == 0 ? 2.0f * thresholdDb / -12.0f : 2.0f * thresholdDb / -9.0f;
        outputGain.setGainLinear(decibelsToGain(makeupDb + compensationDb));
    }

    compressor.setHpfFrequency(Vca::Hz20);

    // The side-chain filter and oversamplers only feed the detector: they rest while it listens
    // to the signal, and start afresh when it listens to them again.
    if (sideChainOn && !sideChainRunning)
    {
        // Before the new settings, so that the filter glides to them from where it stood.
        sideChainFilter.reset();

        for (auto& oversampler : sideChainOversamplers)
            oversampler->reset();
    }

    sideChainRunning = sideChainOn;

    const auto& row = freqRows[stepIndex(freqValue, numFreqSteps)];
    sideChainFilter.setCutoffFrequencyHz(row.sideChainCutoffHz);
    sideChainFilter.setResonance(row.sideChainResonance);

    // Written into the filters' existing coefficient objects, which already hold room for them.
    const float lift = readValue(liftValue, 1.0f);
    const auto liftCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter(
        preparedSampleRate, row.liftFrequencyHz, row.liftQ, lift);

    for (auto& filter : liftFilters)
        *filter.coefficients = liftCoefficients;

    // At a lift of exactly 1 the filter's coefficients are flat: it passes the signal unchanged
    // and adds only what it still holds of earlier settings, which dies away on its own. Once
    // that has died away it is cleared and rests until the lift moves again.
    const bool liftFlat = lift == 1.0f;

    if (!liftFlat)
        liftFlatSamples = 0;

    const bool liftRuns = liftFlatSamples < liftSettlingSamples();

    compressor.setThreshold(sideChainOn ? thresholdDb - 10.0f : thresholdDb);

    const int numChannels =
        juce::jmin(buffer.getNumChannels(), getTotalNumOutputChannels(), preparedChannels);

    if (numChannels > 0)
    {
        const auto block =
            juce::dsp::AudioBlock<float>(buffer).getSubsetChannelBlock(0, static_cast<size_t>(numChannels));
        silenceUnusableSamples(block);

        // A host may pass more samples than it announced: such blocks run in slices no longer
        // than the buffers and oversamplers were prepared for.
        const int sliceLength = juce::jmin(preparedBlockSize, maxSliceLength);

        for (int start = 0; start < numSamples; start += sliceLength)
        {
            const int length = juce::jmin(sliceLength, numSamples - start);
            processSlice(block.getSubBlock(static_cast<size_t>(start), static_cast<size_t>(length)), k,
                         {sideChainOn, transXOn, liftRuns, liftFlat, dryRuns, row.sideChainGain});
        }
    }

    if (liftFlat && liftRuns)
    {
        liftFlatSamples = juce::jmin(liftSettlingSamples(), liftFlatSamples + numSamples);

        if (liftFlatSamples == liftSettlingSamples())
            for (auto& filter : liftFilters)
                filter.reset();
    }

    gainReductionMeter.store(NeedlePosition::next(gainReductionMeter.load(), compressor.getGainReduction()));
}

void CorvathAudioProcessor::processSlice(const juce::dsp::AudioBlock<float>& slice, int k,
                                         const SliceStages& stages)
{
    const bool sideChainOn = stages.sideChain;
    const auto numChannels = slice.getNumChannels();
    const auto numSamples = slice.getNumSamples();
    const bool stereo = numChannels >= 2;

    auto main = slice;

    // Also while the dry path runs: a rest shorter than the history must find the samples
    // before it there.
    rememberDryInput(main);

    auto dry = juce::dsp::AudioBlock<float>(dryBuffer)
                   .getSubsetChannelBlock(0, numChannels)
                   .getSubBlock(0, numSamples);
    // The detector hears only the left input.
    auto sideChain =
        juce::dsp::AudioBlock<float>(sideChainBuffer).getSubsetChannelBlock(0, 1).getSubBlock(0, numSamples);

    if (stages.dry)
        dry.copyFrom(main);

    if (sideChainOn)
    {
        sideChain.copyFrom(main.getSubsetChannelBlock(0, 1));
        sideChainFilter.process(juce::dsp::ProcessContextReplacing<float>(sideChain));
    }

    applyGain(inputGain, main);

    juce::dsp::AudioBlock<float> frames = main;
    juce::dsp::AudioBlock<float> sideChainFrames = sideChain;
    juce::dsp::Oversampling<float>* mainOversampler = nullptr;
    juce::dsp::Oversampling<float>* dryOversampler = nullptr;

    if (k > 0)
    {
        const auto index = static_cast<size_t>(k - 1);
        mainOversampler = mainOversamplers[index].get();
        dryOversampler = dryOversamplers[index].get();

        if (stages.dry)
            dryOversampler->processSamplesUp(dry);

        // Its down-sampled form would go nowhere, so it is never down-sampled.
        if (sideChainOn)
            sideChainFrames = sideChainOversamplers[index]->processSamplesUp(sideChain);

        frames = mainOversampler->processSamplesUp(main);
    }

    float* const left = frames.getChannelPointer(0);
    float* const right = stereo ? frames.getChannelPointer(1) : nullptr;
    const auto numFrames = static_cast<int>(frames.getNumSamples());
    float* sideChainSamples = nullptr;

    if (sideChainOn)
    {
        sideChainSamples = sideChainFrames.getChannelPointer(0);
        juce::FloatVectorOperations::multiply(sideChainSamples, stages.sideChainGain, numFrames);
    }

    compressor.setSideChain(sideChainOn);

    if (stereo)
        compressor.processStereoBlock(left, right, sideChainSamples, numFrames);
    else
        compressor.processMonoBlock(left, sideChainSamples, numFrames);

    if (stages.transX)
    {
        transXSaturate(left, numFrames);

        if (stereo)
            transXSaturate(right, numFrames);
    }

    if (k > 0)
    {
        mainOversampler->processSamplesDown(main);

        if (stages.dry)
            dryOversampler->processSamplesDown(dry);
    }

    if (stages.lift)
    {
        for (size_t channel = 0; channel < (stereo ? 2u : 1u); ++channel)
        {
            auto& filter = liftFilters[channel];

            if (stages.liftFlat)
            {
                // Flat, the filter adds to the signal only what it still holds of earlier
                // settings, which is what it gives when run on silence. Run on the signal itself
                // it would round every sample into its state, where poles close to 1 (at high
                // rates) build the rounding up into a signal of its own, about -72 dBFS under a
                // loud 40 Hz tone at 384 kHz, that would stop with a step when it is cleared.
                float* samples = main.getChannelPointer(channel);

                for (size_t i = 0; i < numSamples; ++i)
                    samples[i] += filter.processSample(0.0f);
            }
            else
            {
                auto samples = main.getSingleChannelBlock(channel);
                filter.process(juce::dsp::ProcessContextReplacing<float>(samples));
            }
        }
    }

    applyGain(wetGain, main);

    if (stages.dry)
    {
        applyGain(dryGain, dry);
        main.add(dry);
    }

    applyGain(outputGain, main);
}

//==============================================================================
void CorvathAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream stream(destData, false);

    // The tree takes in parameter changes from a timer, up to half a second after them: the copy
    // is brought up to date first, under the lock that the timer and a restore also take.
    auto state = parameterTree->copyState();

    // A host may have set a parameter to NaN, which the tree then copied. The chain runs such a
    // parameter at its default, so that is what is saved.
    for (auto child : state)
        if (hasNaNValue(child))
            child.setProperty(valueProperty, static_cast<double>(presentValue(child["id"].toString())),
                              nullptr);

    state.writeToStream(stream);
}

void CorvathAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // State bytes come from outside (projects, shared preset files): only bytes that hold a
    // complete tree within their own size reach the framework's reader.
    if (data == nullptr || sizeInBytes <= 0 ||
        !StateBytesCheck::isWellFormedTree(data, static_cast<size_t>(sizeInBytes),
                                           parameterTree->state.getType().getCharPointer().getAddress()))
        return;

    juce::MemoryInputStream stream(data, static_cast<size_t>(sizeInBytes), false);
    auto tree = juce::ValueTree::readFromStream(stream);

    if (!tree.isValid())
        return;

    // A value that is not a number is as good as none: its parameter keeps its present value.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (hasNaNValue(tree.getChild(i)))
            tree.removeChild(i, nullptr);

    keepParametersMissingFrom(tree);
    parameterTree->replaceState(tree);

    // A host that set a switch to a number between off and on goes on showing that number until
    // the switch is reported to it, and a restore that leaves the switch as it was reports nothing.
    for (const auto* id : {ParameterIds::autoGain, ParameterIds::sideChain, ParameterIds::transX})
        if (auto* parameter = parameterTree->getParameter(id))
            parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

float CorvathAudioProcessor::presentValue(const juce::String& parameterId) const
{
    auto* parameter = parameterTree->getParameter(parameterId);

    if (parameter == nullptr)
        return 0.0f;

    const float value = parameterTree->getRawParameterValue(parameterId)->load();
    return std::isnan(value) ? parameter->convertFrom0to1(parameter->getDefaultValue()) : value;
}

void CorvathAudioProcessor::keepParametersMissingFrom(juce::ValueTree& state) const
{
    static const juce::Identifier idProperty("id");

    for (auto* parameter : getParameters())
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameter);

        if (withId == nullptr || state.getChildWithProperty(idProperty, withId->paramID).isValid())
            continue;

        const auto& id = withId->paramID;
        juce::ValueTree child("PARAM");
        child.setProperty(idProperty, id, nullptr);
        child.setProperty(valueProperty, static_cast<double>(presentValue(id)), nullptr);
        state.appendChild(child, nullptr);
    }
}
