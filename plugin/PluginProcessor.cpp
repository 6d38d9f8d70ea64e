#include "PluginProcessor.h"

#include "PluginEditor.h"

#include "NeedlePosition.h"
#include "ParameterIds.h"
#include "ProcessorPresetManager.h"
#include "StateBytesCheck.h"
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

/** True when some child's "value" is NaN: such a state cannot be a real one, and binding it
    would hand NaN to the parameters. */
bool hasNaNValue(const juce::ValueTree& tree)
{
    static const juce::Identifier valueProperty("value");

    for (const auto& child : tree)
        if (child.hasProperty(valueProperty) &&
            std::isnan(static_cast<double>(child.getProperty(valueProperty))))
            return true;

    return false;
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
        layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{id, 0}, nameAndLabel, false,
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

juce::AudioProcessorEditor* CorvathAudioProcessor::createEditor()
{
    return new CorvathAudioProcessorEditor(*this);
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

    for (auto* set : {&mainOversamplers, &sideChainOversamplers, &dryOversamplers})
    {
        for (size_t i = 0; i < set->size(); ++i)
        {
            (*set)[i] = std::make_unique<juce::dsp::Oversampling<float>>(
                static_cast<size_t>(numChannels), i + 1,
                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            (*set)[i]->initProcessing(static_cast<size_t>(maxBlockSize) << (i + 1));
        }
    }

    applyOversampling(k, sampleRate);

    for (auto& filter : liftFilters)
        filter.reset();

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
    dryBuffer.setSize(numChannels, maxBlockSize);
    sideChainBuffer.setSize(numChannels, maxBlockSize);

    preparedSampleRate = sampleRate;
    preparedChannels = numChannels;
    preparedBlockSize = maxBlockSize;
}

void CorvathAudioProcessor::releaseResources()
{
    for (auto& filter : liftFilters)
        filter.reset();

    sideChainFilter.reset();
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

    const auto& row = freqRows[stepIndex(freqValue, numFreqSteps)];
    sideChainFilter.setCutoffFrequencyHz(row.sideChainCutoffHz);
    sideChainFilter.setResonance(row.sideChainResonance);

    // Written into the filters' existing coefficient objects, which already hold room for them.
    const auto liftCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter(
        preparedSampleRate, row.liftFrequencyHz, row.liftQ, readValue(liftValue, 1.0f));

    for (auto& filter : liftFilters)
        *filter.coefficients = liftCoefficients;

    compressor.setThreshold(sideChainOn ? thresholdDb - 10.0f : thresholdDb);

    const int numChannels =
        juce::jmin(buffer.getNumChannels(), getTotalNumOutputChannels(), preparedChannels);

    if (numChannels > 0)
    {
        const auto block =
            juce::dsp::AudioBlock<float>(buffer).getSubsetChannelBlock(0, static_cast<size_t>(numChannels));

        // A host may pass more samples than it announced: such blocks run in slices no longer
        // than the buffers and oversamplers were prepared for.
        const int sliceLength = juce::jmin(preparedBlockSize, maxSliceLength);

        for (int start = 0; start < numSamples; start += sliceLength)
        {
            const int length = juce::jmin(sliceLength, numSamples - start);
            processSlice(block.getSubBlock(static_cast<size_t>(start), static_cast<size_t>(length)), k,
                         sideChainOn, transXOn, row.sideChainGain);
        }
    }

    gainReductionMeter.store(NeedlePosition::next(gainReductionMeter.load(), compressor.getGainReduction()));
}

void CorvathAudioProcessor::processSlice(const juce::dsp::AudioBlock<float>& slice, int k, bool sideChainOn,
                                         bool transXOn, float sideChainGain)
{
    const auto numChannels = slice.getNumChannels();
    const auto numSamples = slice.getNumSamples();
    const bool stereo = numChannels >= 2;

    auto main = slice;
    auto dry = juce::dsp::AudioBlock<float>(dryBuffer)
                   .getSubsetChannelBlock(0, numChannels)
                   .getSubBlock(0, numSamples);
    auto sideChain = juce::dsp::AudioBlock<float>(sideChainBuffer)
                         .getSubsetChannelBlock(0, numChannels)
                         .getSubBlock(0, numSamples);

    dry.copyFrom(main);
    sideChain.copyFrom(main);

    inputGain.process(juce::dsp::ProcessContextReplacing<float>(main));
    sideChainFilter.process(juce::dsp::ProcessContextReplacing<float>(sideChain));

    juce::dsp::AudioBlock<float> frames = main;
    juce::dsp::AudioBlock<float> sideChainFrames = sideChain;
    juce::dsp::Oversampling<float>* mainOversampler = nullptr;
    juce::dsp::Oversampling<float>* sideChainOversampler = nullptr;
    juce::dsp::Oversampling<float>* dryOversampler = nullptr;

    if (k > 0)
    {
        const auto index = static_cast<size_t>(k - 1);
        mainOversampler = mainOversamplers[index].get();
        sideChainOversampler = sideChainOversamplers[index].get();
        dryOversampler = dryOversamplers[index].get();

        dryOversampler->processSamplesUp(dry);
        sideChainFrames = sideChainOversampler->processSamplesUp(sideChain);
        frames = mainOversampler->processSamplesUp(main);
    }

    float* const left = frames.getChannelPointer(0);
    float* const right = stereo ? frames.getChannelPointer(1) : nullptr;
    const float* const sideChainSignal = sideChainFrames.getChannelPointer(0);
    const auto numFrames = frames.getNumSamples();

    for (size_t i = 0; i < numFrames; ++i)
    {
        const float sideChainSample = sideChainOn ? sideChainSignal[i] * sideChainGain : 0.0f;
        compressor.setSideChain(sideChainOn);

        if (stereo)
        {
            compressor.processStereo(left[i], right[i], sideChainSample);

            if (transXOn)
            {
                right[i] = transXSaturate(right[i]);
                left[i] = transXSaturate(left[i]);
            }
        }
        else
        {
            compressor.processMono(left[i], sideChainSample);

            if (transXOn)
                left[i] = transXSaturate(left[i]);
        }
    }

    if (k > 0)
    {
        mainOversampler->processSamplesDown(main);
        dryOversampler->processSamplesDown(dry);
        sideChainOversampler->processSamplesDown(sideChain);
    }

    for (size_t channel = 0; channel < (stereo ? 2u : 1u); ++channel)
    {
        auto* samples = main.getChannelPointer(channel);
        auto& filter = liftFilters[channel];

        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = filter.processSample(samples[i]);
    }

    dryGain.process(juce::dsp::ProcessContextReplacing<float>(dry));
    wetGain.process(juce::dsp::ProcessContextReplacing<float>(main));
    main.add(dry);
    outputGain.process(juce::dsp::ProcessContextReplacing<float>(main));
}

//==============================================================================
void CorvathAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream stream(destData, false);
    parameterTree->state.writeToStream(stream);
}

void CorvathAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // State bytes come from outside (projects, shared preset files): only bytes that hold a
    // complete tree within their own size reach the framework's reader.
    if (data == nullptr || sizeInBytes <= 0 ||
        !StateBytesCheck::isWellFormedTree(data, static_cast<size_t>(sizeInBytes)))
        return;

    juce::MemoryInputStream stream(data, static_cast<size_t>(sizeInBytes), false);
    auto tree = juce::ValueTree::readFromStream(stream);

    if (!tree.isValid() || hasNaNValue(tree))
        return;

    keepParametersMissingFrom(tree);
    parameterTree->replaceState(tree);
}

void CorvathAudioProcessor::keepParametersMissingFrom(juce::ValueTree& state) const
{
    static const juce::Identifier idProperty("id"), valueProperty("value");

    for (auto* parameter : getParameters())
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameter);

        if (withId == nullptr || state.getChildWithProperty(idProperty, withId->paramID).isValid())
            continue;

        const auto& id = withId->paramID;
        juce::ValueTree child("PARAM");
        child.setProperty(idProperty, id, nullptr);
        child.setProperty(valueProperty, static_cast<double>(parameterTree->getRawParameterValue(id)->load()),
                          nullptr);
        state.appendChild(child, nullptr);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvathAudioProcessor();
}
