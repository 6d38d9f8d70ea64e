/*
 * Loads the built VST3 or LV2 binary through JUCE's format manager and gives tests the helpers
 * they drive an instance with. A test loads an instance, prepares it, and sets table parameters by
 * real value through the host. It then runs silent or generated blocks and uses pumpUntil to wait
 * for host-visible readings to settle. The expected values come from the same sources:
 * hostNormalised for parameter positions, a JUCE oversampler built like the plug-in's for latency,
 * and rmsDecibels for levels.
 */
#include "plugin_host.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace tessaryl::host
{

std::string formatName (Format format)
{
    // Any value other than vst3 reads as LV2; the name also appears in the gtest run names and in
    // load errors.
    return format == Format::vst3 ? "VST3" : "LV2";
}

PluginHost::PluginHost()
{
    // The manager owns both formats; load tells them apart by these formats' names "VST3" and
    // "LV2".
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (Format format, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;

    for (auto* pluginFormat : formats.getFormats())
    {
        if (format == Format::vst3 && pluginFormat->getName() == "VST3")
        {
            // The build gives this bundle path; only descriptions found in it are collected.
            pluginFormat->findAllTypesForFile (found, TESSARYL_VST3_BUNDLE);
        }
        else if (format == Format::lv2 && pluginFormat->getName() == "LV2")
        {
            // The built bundle's folder is read last, so its plug-in replaces any installed copy
            // of the same URI that JUCE's LV2 host found in the standard folders.
            const auto folder = juce::File (TESSARYL_LV2_BUNDLE).getParentDirectory();
            pluginFormat->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);
            // LV2 plug-ins are found by URI rather than by file path.
            pluginFormat->findAllTypesForFile (found, TESSARYL_LV2_URI);
        }
    }

    // With no description found, no instance is made and the caller gets null and the reason.
    if (found.isEmpty())
    {
        error = "no " + juce::String (formatName (format)) + " plug-in found in the built binary";
        return nullptr;
    }

    // The first description is used, created at the shared sampleRate and blockSize.
    return formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadInstalledLv2 (const juce::String& uri, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;

    // JUCE's LV2 host reads the standard folders when it starts.
    for (auto* pluginFormat : formats.getFormats())
        if (pluginFormat->getName() == "LV2")
            pluginFormat->findAllTypesForFile (found, uri);

    if (found.isEmpty())
    {
        error = "no installed LV2 plug-in " + uri;
        return nullptr;
    }

    return formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// done is tested before any pumping, so a condition that already holds returns at once. When the
// time is up, done is asked once more, so the last 10 ms slice still counts.
bool pumpUntil (const std::function<bool()>& done, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return done();

        pumpMessages (10);
    }

    return true;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // The first parameter whose name matches wins; names are read up to 1024 characters.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

const ParameterRow& rowFor (const char* id)
{
    for (const auto& row : parameterTable)
        if (juce::String (row.id) == id)
            return row;

    // An unknown ID asserts in debug builds and falls back to the first row, knob1.
    jassertfalse;
    return parameterTable.front();
}

float hostNormalised (Format format, const ParameterRow& row, float value)
{
    // knob2 at 0 dB: the LV2 value is (0 + 48) / 72 = 0.667, while the VST3 raises that proportion
    // to the skew of 1.8, giving about 0.48. For os at 2, both give 2/3.
    if (format == Format::lv2)
        return (value - row.start) / (row.end - row.start);

    return juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew).convertTo0to1 (value);
}

void setParameter (juce::AudioPluginInstance& plugin, Format format, const char* id, float value)
{
    const auto& row = rowFor (id);
    auto* parameter = findParameter (plugin, row.name);
    // Without a match, release builds change nothing.
    jassert (parameter != nullptr);

    if (parameter != nullptr)
        parameter->setValueNotifyingHost (hostNormalised (format, row, value));
}

void processSilentBlock (juce::AudioPluginInstance& plugin)
{
    // The block is always two channels, whatever layout the instance has.
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (block, midi);
}

juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
{
    const auto channels = input.getNumChannels();
    juce::AudioBuffer<float> output (channels, input.getNumSamples());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, input.getNumSamples() - start);
        // The last piece may be shorter, e.g. 1000 samples run as 512 then 488. The buffer keeps
        // its memory between pieces.
        block.setSize (channels, length, false, false, true);

        for (int channel = 0; channel < channels; ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);

        plugin.processBlock (block, midi);
        // Events the plug-in leaves in the buffer are not fed into the next piece.
        midi.clear();

        for (int channel = 0; channel < channels; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}

int expectedLatency (int k)
{
    if (k == 0)
        return 0;

    // Two channels and k stages, so factor 2^k, with half-band polyphase IIR filters at maximum
    // quality and no integer-latency rounding inside.
    juce::dsp::Oversampling<float> oversampler (2,
                                                (size_t) k,
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                true,
                                                false);
    // The oversampler is sized for blockSize << k samples, 4096 at k = 3, and its fractional
    // latency is rounded to the nearest sample.
    oversampler.initProcessing ((size_t) (blockSize << k));
    return juce::roundToInt (oversampler.getLatencyInSamples());
}

juce::AudioBuffer<float> stereoSine (double frequency, float peakDecibels, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // At -1 dB the amplitude is about 0.891.
    const auto amplitude = juce::Decibels::decibelsToGain (peakDecibels);

    for (int i = 0; i < numSamples; ++i)
    {
        // The phase uses the fixed 48 kHz rate, so 1000 Hz repeats every 48 samples.
        const auto sample = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, sample);
    }

    return buffer;
}

double rmsDecibels (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    double sum = 0.0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = start; i < end; ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

    const auto mean = sum / (double) (buffer.getNumChannels() * (end - start));
    // The floor keeps silence finite: it reads -300 dB.
    return 10.0 * std::log10 (std::max (mean, 1.0e-30));
}

} // namespace tessaryl::host
