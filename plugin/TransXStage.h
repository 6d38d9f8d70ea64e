#pragma once

#include "TransXSaturation.h"

#include <juce_dsp/juce_dsp.h>

/** The "transX" saturation on the compressor's output frames, at the oversampled rate, while it is
    switched on. It holds nothing between samples. */
class TransXStage
{
public:
    void set(bool on) noexcept { running = on; }

    bool runs() const noexcept { return running; }

    void process(const juce::dsp::AudioBlock<float>& frames) const noexcept
    {
        if (!running)
            return;

        for (size_t channel = 0; channel < frames.getNumChannels(); ++channel)
            transXSaturate(frames.getChannelPointer(channel), static_cast<int>(frames.getNumSamples()));
    }

private:
    bool running = false;
};
