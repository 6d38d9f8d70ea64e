// Renders a WAV file through the plug-in's processor, as a host would play it: prepared at the
// file's rate, a stretch of silence first (a host runs the plug-in before playback starts), then
// the file in fixed-size blocks, with parameters given as ID=VALUE in real units.
//
// With --compensate-latency the output is moved earlier by the latency the processor reports, as
// a host that compensates latency (Ardour) plays it back.
//
// With --lv2-state DIR URI it also writes DIR/state.ttl: the processor's state with those
// parameter values, in the form in which an LV2 host such as jalv ("jalv -l DIR") hands it to
// JUCE's LV2 wrapper.
//
// usage: render_through_processor INPUT.wav OUTPUT.wav [--block N] [--preroll SECONDS]
//                                 [--compensate-latency] [--lv2-state DIR URI] [ID=VALUE ...]

#include "PluginProcessor.h"
#include "wav_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

int fail (const std::string& message)
{
    std::fprintf (stderr, "render_through_processor: %s\n", message.c_str());
    return 2;
}

juce::RangedAudioParameter* findById (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

/** The processor's state once its parameter tree carries every setting: the tree follows the
    parameters on a message-thread timer, so the message loop runs until it has caught up. */
juce::MemoryBlock settledState (CorvathAudioProcessor& processor, const std::vector<std::pair<juce::String, float>>& settings)
{
    juce::MemoryBlock state;

    for (int attempt = 0; attempt < 60; ++attempt)
    {
        processor.getStateInformation (state);
        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
        bool settled = tree.isValid();

        for (const auto& [id, value] : settings)
        {
            const auto child = tree.getChildWithProperty ("id", id);
            auto* parameter = findById (processor, id);
            settled =
                settled && child.isValid() && parameter != nullptr
                && std::abs ((float) child.getProperty ("value") - parameter->convertFrom0to1 (parameter->getValue())) < 1.0e-6f;
        }

        if (settled)
            return state;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    return {};
}

bool writeLv2State (const juce::File& folder, const juce::String& pluginUri, const juce::MemoryBlock& state)
{
    // JUCE's LV2 wrapper keeps the state as one string property in its own base-64 form.
    const auto text = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                      "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                      "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                      "<>\n"
                      "\ta pset:Preset ;\n"
                      "\tlv2:appliesTo <"
                      + pluginUri
                      + "> ;\n"
                        "\tstate:state [\n"
                        "\t\t<"
                      + pluginUri + ":StateString> \"" + state.toBase64Encoding()
                      + "\"\n"
                        "\t] .\n";

    return folder.createDirectory() && folder.getChildFile ("state.ttl").replaceWithText (text);
}

int run (int argc, char** argv)
{
    if (argc < 3)
        return fail ("usage: render_through_processor INPUT.wav OUTPUT.wav [--block N] [--preroll SECONDS] "
                     "[--compensate-latency] [--lv2-state DIR URI] [ID=VALUE ...]");

    const std::string inputPath = argv[1], outputPath = argv[2];
    int blockSize = 512;
    double prerollSeconds = 2.0;
    bool compensateLatency = false;
    std::vector<std::pair<juce::String, float>> settings;
    juce::String lv2StateFolder, pluginUri;

    for (int i = 3; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--block" && i + 1 < argc)
            blockSize = std::atoi (argv[++i]);
        else if (arg == "--preroll" && i + 1 < argc)
            prerollSeconds = std::atof (argv[++i]);
        else if (arg == "--compensate-latency")
            compensateLatency = true;
        else if (arg == "--lv2-state" && i + 2 < argc)
        {
            lv2StateFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]).getFullPathName();
            pluginUri = argv[++i];
        }
        else if (arg.contains ("="))
            settings.emplace_back (arg.upToFirstOccurrenceOf ("=", false, false),
                                   arg.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
        else
            return fail ("unknown argument " + arg.toStdString());
    }

    if (blockSize <= 0)
        return fail ("block size must be positive");

    tessaryl::wav::Audio input;

    try
    {
        input = tessaryl::wav::read (inputPath);
    }
    catch (const std::exception& e)
    {
        return fail (e.what());
    }

    if (input.channels != 2)
        return fail ("the input must be stereo");

    CorvathAudioProcessor processor;

    for (const auto& [id, value] : settings)
    {
        auto* parameter = findById (processor, id);

        if (parameter == nullptr)
            return fail ("no parameter " + id.toStdString());

        // What JUCE's LV2 wrapper does with a value from its host.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    if (lv2StateFolder.isNotEmpty())
    {
        const auto state = settledState (processor, settings);

        if (state.isEmpty())
            return fail ("the processor's state never took up the settings");

        if (! writeLv2State (lv2StateFolder, pluginUri, state))
            return fail ("cannot write the LV2 state into " + lv2StateFolder.toStdString());
    }

    // As a host does: the rate and block size first, then the preparation.
    processor.setRateAndBufferSizeDetails (input.sampleRate, blockSize);
    processor.prepareToPlay (input.sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (auto remaining = (long) (prerollSeconds * input.sampleRate); remaining > 0; remaining -= blockSize)
    {
        block.clear();
        processor.processBlock (block, midi);
    }

    tessaryl::wav::Audio output;
    output.channels = 2;
    output.sampleRate = input.sampleRate;
    output.samples.resize (input.samples.size());

    const auto frames = input.frames();
    const auto shift = compensateLatency ? (std::size_t) processor.getLatencySamples() : 0;

    // The input runs on into silence for as long as the output is moved earlier.
    for (std::size_t start = 0; start < frames + shift; start += (std::size_t) blockSize)
    {
        const auto length = (int) std::min<std::size_t> ((std::size_t) blockSize, frames + shift - start);
        block.setSize (2, length, false, false, true);

        for (int i = 0; i < length; ++i)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel,
                                 i,
                                 start + (std::size_t) i < frames ? input.at (start + (std::size_t) i, channel) : 0.0f);

        processor.processBlock (block, midi);
        midi.clear();

        for (int i = 0; i < length; ++i)
        {
            const auto frame = start + (std::size_t) i;

            if (frame >= shift)
                for (int channel = 0; channel < 2; ++channel)
                    output.samples[(frame - shift) * 2 + (std::size_t) channel] = block.getSample (channel, i);
        }
    }

    processor.releaseResources();

    try
    {
        tessaryl::wav::write (outputPath, output);
    }
    catch (const std::exception& e)
    {
        return fail (e.what());
    }

    std::printf ("rendered %zu frames at %d Hz in blocks of %d, latency %d samples\n",
                 frames,
                 input.sampleRate,
                 blockSize,
                 processor.getLatencySamples());
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    // The processor writes its preset folder under HOME; callers point HOME at a scratch folder.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}
