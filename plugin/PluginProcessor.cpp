#include "PluginProcessor.h"

#include "BlockSettings.h"
#include "NeedlePosition.h"
#include "ParameterIds.h"
#include "ProcessorPresetManager.h"
#include "StateBytesCheck.h"
#include "SwitchParameter.h"

#include <cmath>

namespace
{
/** Longest stretch the chain runs in one go. The framework's gain stages keep one gain per sample
    on the stack, so a host's huge maximum block size must not become one huge slice. */
constexpr int maxSliceLength = 4096;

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
        const auto numSamples = block.getNumSamples();

        // Such samples are rare: a read-only pass finds whether the channel has any.
        int unusable = 0;

        for (size_t i = 0; i < numSamples; ++i)
            unusable |= !(std::abs(samples[i]) <= largestUsableSample);

        if (unusable != 0)
            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = std::abs(samples[i]) <= largestUsableSample ? samples[i] : 0.0f;
    }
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
    const int k = BlockSettings::readOversampling(*this);

    const int numChannels = getTotalNumOutputChannels();
    // A host that announces no block size still gets buffers that can hold one sample.
    const int maxBlockSize = juce::jmax(1, maximumExpectedSamplesPerBlock);

    // The chain runs in slices of at most this many samples.
    const int maxSliceSize = juce::jmin(maxBlockSize, maxSliceLength);

    const juce::dsp::ProcessSpec spec{sampleRate, static_cast<juce::uint32>(maxBlockSize),
                                      static_cast<juce::uint32>(numChannels)};

    oversamplingStage.prepare(numChannels, maxSliceSize);
    applyOversampling(k, sampleRate);
    compressorStage.prepare();
    liftStage.prepare(sampleRate);
    sideChainStage.prepare(spec, maxSliceSize);
    dryStage.prepare(spec, maxSliceSize);

    for (auto* stage : {&inputStage, &outputStage, &wetStage})
        stage->prepare(spec);

    preparedSampleRate = sampleRate;
    preparedChannels = numChannels;
    preparedBlockSize = maxBlockSize;
}

void CorvathAudioProcessor::releaseResources()
{
    liftStage.reset();
    sideChainStage.reset();
}

void CorvathAudioProcessor::applyOversampling(int k, double baseRate)
{
    // The filters' delay is fractional (4.96 samples at 8x): hosts compensate whole samples, and
    // the nearest one leaves the track least out of line.
    setLatencySamples(k == 0 ? 0 : juce::roundToInt(oversamplingStage.latencyInSamples(k)));
    compressorStage.setRate(static_cast<float>(baseRate * static_cast<double>(1 << k)));
    currentOversampling = k;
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

    const auto settings = BlockSettings::read(*this);

    if (settings.oversampling != currentOversampling)
        applyOversampling(settings.oversampling, preparedSampleRate);

    sideChainStage.set(settings.sideChain);
    dryStage.set(settings.dry);
    inputStage.set(settings.inputGain);
    oversamplingStage.set(settings.oversampling);
    compressorStage.set(settings.compressor);
    transXStage.set(settings.transX);
    liftStage.set(settings.lift);
    wetStage.set(settings.wetGain);
    outputStage.set(settings.makeUpGain);

    if (settings.compensatedGain.has_value())
        outputStage.set(*settings.compensatedGain);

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
            processSlice(block.getSubBlock(static_cast<size_t>(start),
                                           static_cast<size_t>(juce::jmin(sliceLength, numSamples - start))));
    }

    gainReductionMeter.store(NeedlePosition::next(gainReductionMeter.load(), compressor.getGainReduction()));
}

void CorvathAudioProcessor::processSlice(const juce::dsp::AudioBlock<float>& main) noexcept
{
    const auto dry = dryStage.process(main);
    const auto sideChain = sideChainStage.process(main);
    inputStage.process(main);

    const auto frames = oversamplingStage.up(main, dry, sideChain);
    sideChainStage.applyLevel(frames.sideChain);
    compressorStage.process(frames.main, frames.sideChain);
    transXStage.process(frames.main);
    oversamplingStage.down(main, dry);

    liftStage.process(main);
    wetStage.process(main);
    dryStage.mixInto(main, dry);
    outputStage.process(main);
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
