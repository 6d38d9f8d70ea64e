#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** An on/off parameter that reports exactly 0 or 1. The framework's boolean parameter keeps
    whatever normalised value a host sets (0.3 is "off" and stays 0.3), and hands that number
    back to hosts, to the state and to everything else that asks for the parameter's value. */
class SwitchParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    float getValue() const override { return get() ? 1.0f : 0.0f; }
};
