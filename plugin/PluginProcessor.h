#pragma once

#include "CompressorStage.h"
#include "DryStage.h"
#include "FastLadderFilter.h"
#include "GainStage.h"
#include "LiftStage.h"
#include "Oversamplers.h"
#include "OversamplingStage.h"
#include "SideChainStage.h"
#include "TransXStage.h"

#include <Wendrake/Vca.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

class ProcessorPresetManager;

/** The plug-in's audio processor: the VCA compressor engine inside a chain of input gain,
    side-chain high-pass, optional oversampling, arctangent saturation, low-frequency lift,
    wet/dry mix and output gain, with thirteen parameters, host state and presets. */
class CorvathAudioProcessor : public juce::AudioProcessor
{
public:
    CorvathAudioProcessor();
    ~CorvathAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    /** Made in PluginEntry.cpp, above both the processor and the editor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState::ParameterLayout generateLayout();

    /** The needle position in 0..1, written once per block by the render thread. */
    std::atomic<float> gainReductionMeter{0.0f};

    Wendrake::Compressor::Vca<float> compressor;
    juce::StringArray oversamplingChoices{"off", "2x", "4x", "8x"};
    std::array<juce::dsp::IIR::Filter<float>, 2> liftFilters;
    FastLadderFilter sideChainFilter; // the framework's ladder filter, computed faster

    std::unique_ptr<juce::AudioProcessorValueTreeState> parameterTree;
    std::unique_ptr<ProcessorPresetManager> presetManager;

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> sideChainBuffer;

    /** The "os" index whose latency and engine rate are in force; -1 before the first preparation. */
    int currentOversampling = -1;

    using OversamplerSet = ::OversamplerSet;
    OversamplerSet mainOversamplers;
    OversamplerSet sideChainOversamplers;
    OversamplerSet dryOversamplers;

    juce::dsp::Gain<float> inputGain;
    juce::dsp::Gain<float> outputGain;
    juce::dsp::Gain<float> dryGain;
    juce::dsp::Gain<float> wetGain;

    std::atomic<float>* inputGainValue = nullptr;
    std::atomic<float>* makeupGainValue = nullptr;
    std::atomic<float>* thresholdValue = nullptr;
    std::atomic<float>* wetDryValue = nullptr;
    std::atomic<float>* ratioValue = nullptr;
    std::atomic<float>* attackValue = nullptr;
    std::atomic<float>* releaseValue = nullptr;
    std::atomic<float>* freqValue = nullptr;
    std::atomic<float>* liftValue = nullptr;
    std::atomic<float>* oversamplingValue = nullptr;
    std::atomic<float>* autoGainValue = nullptr;
    std::atomic<float>* sideChainValue = nullptr;
    std::atomic<float>* transXValue = nullptr;

private:
    /** Applies the "os" index k: reports its latency and re-rates the engine. */
    void applyOversampling(int k, double baseRate);

    /** Runs the chain over one slice of the host buffer no longer than the prepared slices. */
    void processSlice(const juce::dsp::AudioBlock<float>& main) noexcept;

    /** A parameter's value as the chain runs it: its raw value, or its default when a host has
        made that NaN. */
    float presentValue(const juce::String& parameterId) const;

    /** Gives every parameter that the state has no child for a child holding its present
        value, so that restoring the state leaves it as it was: the framework alone would reset
        it to its default. */
    void keepParametersMissingFrom(juce::ValueTree& state) const;

    /** What the last preparation was given; a block size of 0 means never prepared. The chain
        runs at the prepared rate, which hosts also report through getSampleRate. */
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    /** The chain's stages, in signal order, each over the members above that it runs. */
    SideChainStage sideChainStage{sideChainFilter, sideChainBuffer, sideChainOversamplers};
    DryStage dryStage{dryBuffer, dryOversamplers, dryGain};
    GainStage inputStage{inputGain};
    OversamplingStage oversamplingStage{mainOversamplers, sideChainOversamplers, dryOversamplers};
    CompressorStage compressorStage{compressor};
    TransXStage transXStage;
    LiftStage liftStage{liftFilters};
    GainStage wetStage{wetGain};
    GainStage outputStage{outputGain};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvathAudioProcessor)
};
