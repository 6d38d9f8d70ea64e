#pragma once

#include <Wendrake/Vca.h>

#include <juce_dsp/juce_dsp.h>

#include <optional>

/** The compressor engine (the processor's `compressor`) over the frames of a slice, at the
    oversampled rate, hearing the side chain while that is on and the signal itself otherwise.
    Its high-pass is always on at 20 Hz; its make-up is a fixed 1 dB, given at preparation.

    It never rests: it runs on every frame. Between blocks the engine holds its own state. */
class CompressorStage
{
public:
    using Vca = Wendrake::Compressor::Vca<float>;

    struct Settings
    {
        Vca::RatioType ratio = Vca::Ratio2;
        Vca::AttackType attack = Vca::Ms0_1;
        Vca::ReleaseType release = Vca::Ms100;
        float thresholdDb = 10.0f;
        bool sideChain = false;
    };

    explicit CompressorStage(Vca& engine) noexcept : compressor(engine) {}

    /** Starts the engine at the rate it runs at: the base rate times the oversampling factor. */
    void setRate(float rate) noexcept
    {
        compressor.init(rate);
        applied.reset();
    }

    /** Gives the engine its starting settings, after its rate. */
    void prepare() noexcept;

    /** The block's settings; the engine recomputes only what changed since the last block. */
    void set(const Settings& settings) noexcept;

    /** Compresses the frames in place (one or two channels), with the side chain's samples while
        the side chain is on (the side chain block then holds as many). */
    void process(const juce::dsp::AudioBlock<float>& frames,
                 const juce::dsp::AudioBlock<float>& sideChain) noexcept;

private:
    Vca& compressor;
    bool sideChainOn = false;

    /** What the engine was last given, since its rate or its starting settings. */
    std::optional<Settings> applied;
};
