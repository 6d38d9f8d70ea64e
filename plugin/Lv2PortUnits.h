#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The unit of a parameter's LV2 control port, as the LV2 wrapper writes it into the bundle's
    description ("units:db", "units:pc"), or an empty string for a parameter with no standard unit:
    the steps of ratio, attack, release and freq, the lift factor, the switches and the choice. */
juce::String getLV2PortUnit(const juce::AudioProcessorParameter& parameter);
