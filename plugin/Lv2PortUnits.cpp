#include "Lv2PortUnits.h"

#include "ParameterIds.h"

juce::String getLV2PortUnit(const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(&parameter);

    if (withId == nullptr)
        return {};

    const auto& id = withId->paramID;

    if (id == ParameterIds::wetDry)
        return "units:pc";

    // The threshold control is the threshold's depth below full scale, in decibels.
    if (id == ParameterIds::inputGain || id == ParameterIds::threshold || id == ParameterIds::makeupGain)
        return "units:db";

    return {};
}
