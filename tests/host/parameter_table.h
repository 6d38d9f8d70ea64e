/*
 * Describes the thirteen plug-in parameters as a host should see them, in processor order, one row
 * each. Helpers look a row up by its ID, find the hosted parameter by the row's display name, and
 * turn a real value into the host's normalised value from the row's range. One test checks each
 * hostNumber against the hash of its ID.
 */
#pragma once

#include <array>
#include <cstdint>

namespace tessaryl::host
{

/** The thirteen parameters as a host sees them, in processor order (index 0 to 12). */
struct ParameterRow
{
    // The ID: its hash gives hostNumber, and the LV2 port symbol is this ID with each blank
    // written as "_".
    const char* id;
    // The display name, which findParameter matches exactly.
    const char* name;
    const char* label;
    std::uint32_t hostNumber; // the VST3 ParamID: hash of the ID with the top bit cleared
    // All in real units. Interval and skew shape only the VST3 normalisation; the LV2 one uses
    // start and end alone.
    float start, end, interval, skew, defaultValue;
};

// Row order is checked against the VST3 parameter index, and against that index plus one for the
// LV2.
inline constexpr std::array<ParameterRow, 13> parameterTable{ {
    { "knob1", "Wet/Dry", "Knob1", 102203515u, 0.0f, 100.0f, 0.0001f, 1.0f, 0.0f },
    { "knob2", "Input Gain", "Knob2", 102203516u, -48.0f, 24.0f, 0.1f, 1.8f, 0.0f },
    { "knob3", "Threshold", "Knob3", 102203517u, -10.0f, 24.0f, 0.001f, 1.0f, -10.0f },
    { "knob4", "Ratio", "Knob4", 102203518u, 1.0f, 4.0f, 1.0f, 1.0f, 1.0f },
    { "knob5", "Attack", "Knob5", 102203519u, 1.0f, 6.0f, 1.0f, 1.0f, 1.0f },
    { "knob6", "Release", "Knob6", 102203520u, 1.0f, 6.0f, 1.0f, 1.0f, 1.0f },
    { "knob7", "Makeup Gain", "Knob7", 102203521u, -48.0f, 24.0f, 0.1f, 1.8f, 0.0f },
    { "knob8", "Freq", "Knob8", 102203522u, 1.0f, 5.0f, 1.0f, 1.0f, 1.0f },
    { "knob9", "Lift", "Knob9", 102203523u, 1.0f, 2.0f, 0.0001f, 1.0f, 1.0f },
    { "AutoGain power", "AutoGain Power", "AutoGain Power", 1751745619u, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "sideChain power", "sideChain Power", "sideChain Power", 749632783u, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "transX power", "transX Power", "transX Power", 634862485u, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "os", "OverSampling", "Oversampling Factor", 3556u, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f },
} };

} // namespace tessaryl::host
