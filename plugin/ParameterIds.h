#pragma once

/** The thirteen parameter IDs. Hosts store automation and projects under them, and every saved
    state and preset file names its values by them, so they never change. */
namespace ParameterIds
{
inline constexpr const char* wetDry = "knob1";
inline constexpr const char* inputGain = "knob2";
inline constexpr const char* threshold = "knob3";
inline constexpr const char* ratio = "knob4";
inline constexpr const char* attack = "knob5";
inline constexpr const char* release = "knob6";
inline constexpr const char* makeupGain = "knob7";
inline constexpr const char* freq = "knob8";
inline constexpr const char* lift = "knob9";
inline constexpr const char* autoGain = "AutoGain power";
inline constexpr const char* sideChain = "sideChain power";
inline constexpr const char* transX = "transX power";
inline constexpr const char* oversampling = "os";
} // namespace ParameterIds
