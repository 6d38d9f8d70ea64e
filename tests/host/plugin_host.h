#pragma once

#include "parameter_table.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace tessaryl::host
{

enum class Format
{
    vst3,
    lv2
};

std::string formatName (Format format);

/** Lets test names and messages show the format by name. */
inline void PrintTo (Format format, std::ostream* stream)
{
    *stream << formatName (format);
}

inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;

/** Loads the built plug-in binaries through JUCE's own hosting classes, as a DAW does.
    Owns the format manager; the instances it makes must be destroyed before it. */
class PluginHost
{
public:
    PluginHost();

    /** A new instance of the given format, or null with the reason in `error`. */
    std::unique_ptr<juce::AudioPluginInstance> load (Format format, juce::String& error);

    /** A new instance of an LV2 plug-in installed in the standard folders, given by its URI, or
        null with the reason in `error`. */
    std::unique_ptr<juce::AudioPluginInstance> loadInstalledLv2 (const juce::String& uri, juce::String& error);

private:
    juce::AudioPluginFormatManager formats;
};

/** Runs the message loop of this process for the given time. */
void pumpMessages (int milliseconds);

/** Runs the message loop until `done` holds or the time runs out; returns `done()`. */
bool pumpUntil (const std::function<bool()>& done, int timeoutMilliseconds);

/** The hosted parameter with the given display name, or null. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

/** The host-side normalised value of a real value of a table parameter. The VST3 host shares the
    plug-in's own normalisation (skew included); JUCE's LV2 host maps the port range linearly. */
float hostNormalised (Format format, const ParameterRow& row, float value);

/** Sets a table parameter, given by its ID, to a real value through the host. */
void setParameter (juce::AudioPluginInstance& plugin, Format format, const char* id, float value);

const ParameterRow& rowFor (const char* id);

/** Runs one block of `blockSize` stereo samples of silence through the plug-in. */
void processSilentBlock (juce::AudioPluginInstance& plugin);

/** Runs `input` through the plug-in in blocks of `blockSize` and returns the output. */
juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input);

/** The latency, to the nearest sample, of the oversampler that the plug-in uses for "os" index k,
    from a JUCE oversampler of the same configuration. */
int expectedLatency (int k);

/** A stereo sine of the given peak level, equal on both channels. */
juce::AudioBuffer<float> stereoSine (double frequency, float peakDecibels, int numSamples);

/** RMS of both channels together over [start, end), in dB. */
double rmsDecibels (const juce::AudioBuffer<float>& buffer, int start, int end);

} // namespace tessaryl::host
