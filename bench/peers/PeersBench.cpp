// CPU cost of Tessaryl beside four Debian LV2 compressors, every one hosted in this one process
// through JUCE's hosting as a DAW hosts it: the built VST3 and LV2 at each "os" factor, the VST3
// with its features engaged (side chain, lift, dry share, automatic release, all of them) at "os"
// off and 8x, and the installed peers, alone and with the features of their own that match
// (a side-chain filter, a dry/wet mix). Every row gets the same stereo pink noise at -12 dBFS
// peak, 48 kHz, in blocks of 512, with settings that make it compress. Rounds interleave the
// rows, so that a change in the machine's load falls on all of them alike; each round times each
// row's processing loop in the thread's own CPU time. scripts/bench-peers installs the peers and
// runs this on one core.
//
// Options: --rounds=N (default 25), --seconds=S of audio per row and round (default 1),
// --compare=DIR (again for more): a folder with a Tessaryl.vst3 kept from another build, whose
// VST3 rows run in the same rounds, named after the folder.

#include "CpuTime.h"
#include "PeerPlugins.h"
#include "PinkNoise.h"
#include "TemporaryHome.h"
#include "plugin_host.h"

#include <sched.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tessaryl::bench
{
namespace
{

using host::blockSize;
using host::sampleRate;

constexpr float peakDecibels = -12.0f;

// The compression check plays the signal this much quieter too: a compressor's gain must rise.
constexpr float quietDropDecibels = 30.0f;
constexpr double leastCompressionDecibels = 1.0;
constexpr double settlingSeconds = 2.0;

// Tessaryl compresses with its lowest threshold and its highest ratio, at the defaults otherwise:
// the signal's level, about -25 dBFS RMS, lies near that threshold.
constexpr float tessarylThresholdControl = 24.0f; // "knob3": a threshold of -24 dB
constexpr float tessarylRatioControl = 4.0f;      // "knob4": 20:1
const char* const oversamplingNames[] = {"off", "2x", "4x", "8x"};

/** Tessaryl's features, each engaged alone and then all together, beside its base settings. */
struct FeatureSetting
{
    const char* name;
    std::vector<std::pair<const char*, float>> parameters; // ID and real value
};

const FeatureSetting sideChainOn{"side chain", {{"sideChain power", 1.0f}}};
const FeatureSetting liftOn{"lift 1.5", {{"knob9", 1.5f}}};
const FeatureSetting dryHalf{"dry 50 %", {{"knob1", 50.0f}}};
const FeatureSetting autoRelease{"auto release", {{"knob6", 6.0f}}};
const FeatureSetting everything{"everything on",
                                {{"sideChain power", 1.0f},
                                 {"knob9", 1.5f},
                                 {"knob1", 50.0f},
                                 {"knob6", 6.0f},
                                 {"transX power", 1.0f},
                                 {"AutoGain power", 1.0f}}};
const FeatureSetting* const featureSettings[] = {&sideChainOn, &liftOn, &dryHalf, &autoRelease, &everything};

/** The "os" indices the feature rows run at: off and 8x. */
constexpr int featureOversampling[] = {0, 3};

struct Options
{
    int rounds = 25;
    double seconds = 1.0;
    std::vector<juce::File> compared; // folders holding a Tessaryl.vst3 of another build
};

/** A VST3 bundle from a given place, through the framework's VST3 hosting; null with the reason in
    `error` when it has no plug-in. */
std::unique_ptr<juce::AudioPluginInstance> loadVst3(juce::VST3PluginFormat& vst3, const juce::File& bundle,
                                                    juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    vst3.findAllTypesForFile(found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "no VST3 plug-in in " + bundle.getFullPathName();
        return nullptr;
    }

    return vst3.createInstanceFromDescription(*found.getFirst(), sampleRate, blockSize, error);
}

/** One plug-in at one setting, with what was measured of it. */
struct Row
{
    std::string name;
    bool isPeer = false;
    /** A peer with its features engaged. */
    bool hasPeerFeatures = false;
    /** A peer row that counts among the peers with features: the peer with its features
        engaged, or alone when it has none. */
    bool isFeaturedPeer = false;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> audio; // one round's audio, processed in place
    juce::MidiBuffer midi;
    std::vector<double> nanosecondsPerFrame;      // one per round
    double inputEnergy = 0.0, outputEnergy = 0.0; // over the timed rounds
    double quietGainDecibels = 0.0;

    double loudGainDecibels() const { return 10.0 * std::log10(outputEnergy / inputEnergy); }
    double compressionDecibels() const { return quietGainDecibels - loudGainDecibels(); }
};

double energy(const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    double sum = 0.0;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = start; i < start + numSamples; ++i)
            sum += (double)buffer.getSample(channel, i) * buffer.getSample(channel, i);

    return sum;
}

/** Plays `numSamples` of `signal` from `start`, times `gain`, through the row's plug-in in blocks
    of `blockSize`, and returns the thread CPU time of the block loop alone, in nanoseconds. */
double play(Row& row, const juce::AudioBuffer<float>& signal, int start, int numSamples, float gain)
{
    row.audio.clear();

    for (int channel = 0; channel < 2; ++channel)
        row.audio.copyFrom(channel, 0, signal.getReadPointer(channel, start), numSamples, gain);

    auto* const* channels = row.audio.getArrayOfWritePointers();
    const auto numChannels = row.audio.getNumChannels();
    const auto before = threadCpuNanoseconds();

    for (int offset = 0; offset < numSamples; offset += blockSize)
    {
        juce::AudioBuffer<float> block(channels, numChannels, offset, blockSize);
        row.plugin->processBlock(block, row.midi);
        row.midi.clear();
    }

    return threadCpuNanoseconds() - before;
}

/** Stereo on the main buses, every other bus off, and prepared to play; false with the reason
    in `error` when the plug-in cannot play stereo. A plug-in that keeps more input channels on
    its main bus (ZamCompX2's side-chain input) gets silence on them. */
bool prepareStereo(juce::AudioPluginInstance& plugin, int framesPerRound, juce::AudioBuffer<float>& audio,
                   juce::String& error)
{
    plugin.disableNonMainBuses();
    auto layout = plugin.getBusesLayout();

    if (!layout.inputBuses.isEmpty())
        layout.inputBuses.getReference(0) = juce::AudioChannelSet::stereo();

    if (!layout.outputBuses.isEmpty())
        layout.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();

    plugin.setBusesLayout(layout);

    if (plugin.getMainBusNumInputChannels() < 2 || plugin.getMainBusNumOutputChannels() != 2)
    {
        error = "does not play stereo";
        return false;
    }

    plugin.prepareToPlay(sampleRate, blockSize);
    const auto numChannels = std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    audio.setSize(numChannels, framesPerRound);
    return true;
}

/** Sets a control port of a hosted LV2 plug-in, by symbol, to a real value; false if it has none. */
bool setPort(juce::AudioPluginInstance& plugin, const PortSetting& setting)
{
    // JUCE's LV2 host names each port's parameter "sym:<symbol>" and maps its range linearly.
    for (auto* parameter : plugin.getParameters())
    {
        auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*>(parameter);

        if (hosted != nullptr && hosted->getParameterID() == juce::String("sym:") + setting.symbol)
        {
            // A port with named choices takes the name of one.
            if (setting.label != nullptr && !hosted->getAllValueStrings().contains(setting.label))
                return false;

            const auto text =
                setting.label != nullptr ? juce::String(setting.label) : juce::String(setting.value, 7);
            hosted->setValueNotifyingHost(hosted->getValueForText(text));
            return true;
        }
    }

    return false;
}

/** Loads every row; a row that does not load is reported in `failures` and left out. */
std::vector<Row> loadRows(host::PluginHost& pluginHost, juce::VST3PluginFormat& vst3, const Options& options,
                          int framesPerRound, std::vector<std::string>& failures)
{
    std::vector<Row> rows;

    // Peers first: loading the built LV2 points JUCE's LV2 host at the build folder.
    for (const auto& peer : peerPlugins())
    {
        for (const bool withFeatures : {false, true})
        {
            if (withFeatures && peer.features.empty())
                continue;

            Row row;
            row.name = std::string(peer.name) + (withFeatures ? " + features" : "");
            row.isPeer = true;
            row.hasPeerFeatures = withFeatures;
            row.isFeaturedPeer = withFeatures || peer.features.empty();
            juce::String error;
            row.plugin = pluginHost.loadInstalledLv2(peer.uri, error);

            if (row.plugin != nullptr && prepareStereo(*row.plugin, framesPerRound, row.audio, error))
            {
                auto settings = peer.settings;

                if (withFeatures)
                    settings.insert(settings.end(), peer.features.begin(), peer.features.end());

                // After preparation: JUCE's LV2 host starts a new plug-in instance there.
                for (const auto& setting : settings)
                    if (!setPort(*row.plugin, setting))
                        error = juce::String("has no control port ") + setting.symbol;
            }

            if (error.isNotEmpty())
                failures.push_back(row.name + " (" + peer.package + "): " + error.toStdString());
            else
                rows.push_back(std::move(row));
        }
    }

    // The built plug-in, or the VST3 in a compared folder.
    const auto addTessaryl =
        [&](host::Format format, int k, const FeatureSetting* feature, const juce::File* compared = nullptr)
    {
        Row row;
        row.name = "Tessaryl " + host::formatName(format);

        if (compared != nullptr)
            row.name += " [" + compared->getFileName().toStdString() + "]";

        row.name += std::string(", os ") + oversamplingNames[k];

        if (feature != nullptr)
            row.name += std::string(", ") + feature->name;

        juce::String error;
        row.plugin = compared != nullptr ? loadVst3(vst3, compared->getChildFile("Tessaryl.vst3"), error)
                                         : pluginHost.load(format, error);

        if (row.plugin != nullptr && prepareStereo(*row.plugin, framesPerRound, row.audio, error))
        {
            host::setParameter(*row.plugin, format, "knob3", tessarylThresholdControl);
            host::setParameter(*row.plugin, format, "knob4", tessarylRatioControl);
            host::setParameter(*row.plugin, format, "os", (float)k);

            if (feature != nullptr)
                for (const auto& [id, value] : feature->parameters)
                    host::setParameter(*row.plugin, format, id, value);
        }

        if (error.isNotEmpty())
            failures.push_back(row.name + ": " + error.toStdString());
        else
            rows.push_back(std::move(row));
    };

    for (const auto format : {host::Format::vst3, host::Format::lv2})
        for (int k = 0; k < 4; ++k)
            addTessaryl(format, k, nullptr);

    for (const int k : featureOversampling)
        for (const auto* feature : featureSettings)
            addTessaryl(host::Format::vst3, k, feature);

    for (const auto& folder : options.compared)
    {
        for (int k = 0; k < 4; ++k)
            addTessaryl(host::Format::vst3, k, nullptr, &folder);

        for (const int k : featureOversampling)
            for (const auto* feature : featureSettings)
                addTessaryl(host::Format::vst3, k, feature, &folder);
    }

    return rows;
}

std::string processorName()
{
    const auto lines = juce::StringArray::fromLines(juce::File("/proc/cpuinfo").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith("model name"))
            return line.fromFirstOccurrenceOf(":", false, false).trim().toStdString();

    return "unknown";
}

std::string loadAverage()
{
    return juce::File("/proc/loadavg").loadFileAsString().trim().toStdString();
}

void printConditions(const Options& options, int framesPerRound)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);

    std::printf("Tessaryl beside Debian's LV2 compressors, hosted in one process through JUCE\n");
    std::printf("signal: stereo pink noise at %.0f dBFS peak, %.0f Hz, blocks of %d\n", peakDecibels,
                sampleRate, blockSize);
    std::printf("rounds: %d, each playing %d frames (%.2f s) through every row in turn; "
                "%.0f s of warm-up before\n",
                options.rounds, framesPerRound, framesPerRound / sampleRate, settlingSeconds);
    std::printf("time: CPU time of this thread over each row's block loop, per stereo frame\n");
    std::printf("cpu: %s; running on core %d, allowed %d core(s)\n", processorName().c_str(), sched_getcpu(),
                CPU_COUNT(&allowed));
    std::printf("load average at start: %s\n", loadAverage().c_str());

    for (const auto& folder : options.compared)
        std::printf("compared: the VST3 rows of %s, named [%s]\n", folder.getFullPathName().toRawUTF8(),
                    folder.getFileName().toRawUTF8());

    std::printf("\n");

    const auto printSettings = [](const std::vector<PortSetting>& settings)
    {
        for (const auto& setting : settings)
        {
            if (setting.label != nullptr)
                std::printf(" %s = \"%s\" [%s];", setting.symbol, setting.label, setting.meaning);
            else
                std::printf(" %s = %g [%s];", setting.symbol, (double)setting.value, setting.meaning);
        }
    };

    std::printf("settings:\n");
    for (const auto& peer : peerPlugins())
    {
        std::printf("  %s (%s, %s):", peer.name, peer.package, peer.uri);
        printSettings(peer.settings);
        std::printf(" the rest at defaults\n");

        if (!peer.features.empty())
        {
            std::printf("  %s + features: as above, and", peer.name);
            printSettings(peer.features);
            std::printf("\n");
        }
    }
    std::printf("  Tessaryl: knob3 = %g [threshold -24 dB]; knob4 = %g [ratio 20:1]; os as named; the rest "
                "at defaults\n",
                (double)tessarylThresholdControl, (double)tessarylRatioControl);

    for (const auto* feature : featureSettings)
    {
        std::printf("  Tessaryl, %s: as above, and", feature->name);
        for (const auto& [id, value] : feature->parameters)
            std::printf(" %s = %g;", id, (double)value);
        std::printf("\n");
    }

    std::printf("  (knob1: dry share in %%; knob6 = 6: automatic release; knob9: lift factor; the power "
                "switches at 1 are on)\n\n");
}

void printResults(const std::vector<Row>& rows)
{
    // The peers alone (their base rows), and the peers with their features engaged.
    std::vector<double> peerMedians, featuredPeerMedians;

    for (const auto& row : rows)
    {
        if (row.isPeer && !row.hasPeerFeatures)
            peerMedians.push_back(spreadOf(row.nanosecondsPerFrame).median);

        if (row.isFeaturedPeer)
            featuredPeerMedians.push_back(spreadOf(row.nanosecondsPerFrame).median);
    }

    const auto fastestPeer = peerMedians.empty() ? 0.0 : spreadOf(peerMedians).lowest;
    const auto medianPeer = peerMedians.empty() ? 0.0 : spreadOf(peerMedians).median;
    const auto medianFeaturedPeer = featuredPeerMedians.empty() ? 0.0 : spreadOf(featuredPeerMedians).median;
    const auto ratio = [](double value, double reference)
    { return reference > 0.0 ? value / reference : 0.0; };

    std::printf("%-52s %9s %15s %7s %7s %7s %7s %8s %8s %8s\n", "", "ns/frame", "range", "x", "x", "x",
                "latency", "gain", "gain", "compr-");
    std::printf("%-52s %9s %15s %7s %7s %7s %7s %8s %8s %8s\n", "row", "median", "ns/frame", "fastest",
                "median", "med.+f", "samples", "loud dB", "quiet dB", "ession dB");

    for (const auto& row : rows)
    {
        const auto spread = spreadOf(row.nanosecondsPerFrame);
        const auto range = juce::String(spread.lowest, 1) + " - " + juce::String(spread.highest, 1);
        std::printf("%-52s %9.1f %15s %7.2f %7.2f %7.2f %7d %8.2f %8.2f %8.2f%s\n", row.name.c_str(),
                    spread.median, range.toRawUTF8(), ratio(spread.median, fastestPeer),
                    ratio(spread.median, medianPeer), ratio(spread.median, medianFeaturedPeer),
                    row.plugin->getLatencySamples(), row.loudGainDecibels(), row.quietGainDecibels,
                    row.compressionDecibels(),
                    row.compressionDecibels() < leastCompressionDecibels ? "  NOT COMPRESSING" : "");
    }

    std::printf("\nx fastest, x median: the row's median over the fastest peer's and over the median of the "
                "peers' medians (the peers alone);\n"
                "x med.+f: over the median of the peers with their features engaged (a peer without such "
                "features counts alone)\n");
    std::printf(
        "gain loud: output over input level in the timed rounds; gain quiet: the same with the signal %.0f "
        "dB lower;\n"
        "compression: how much less gain the loud signal gets (a compressing row shows at least %.0f dB)\n",
        (double)quietDropDecibels, leastCompressionDecibels);
    std::printf("load average at end: %s\n", loadAverage().c_str());
}

Options parseOptions(int argc, char** argv, bool& valid)
{
    Options options;
    valid = true;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument(argv[i]);

        if (argument.startsWith("--rounds="))
            options.rounds = argument.fromFirstOccurrenceOf("=", false, false).getIntValue();
        else if (argument.startsWith("--seconds="))
            options.seconds = argument.fromFirstOccurrenceOf("=", false, false).getDoubleValue();
        else if (argument.startsWith("--compare="))
            options.compared.push_back(juce::File::getCurrentWorkingDirectory().getChildFile(
                argument.fromFirstOccurrenceOf("=", false, false)));
        else
            valid = false;
    }

    valid = valid && options.rounds > 0 && options.seconds > 0.0 && options.seconds <= 60.0;
    return options;
}

int run(const Options& options)
{
    const auto blocksPerRound = std::max(1, (int)std::lround(options.seconds * sampleRate / blockSize));
    const auto framesPerRound = blocksPerRound * blockSize;
    const auto settlingRounds = (int)std::ceil(settlingSeconds * sampleRate / framesPerRound);

    // Rounds take their audio from a loop of a few rounds' length, the same for every row.
    constexpr int roundsInSignal = 4;
    const auto signal = stereoPinkNoise(roundsInSignal * framesPerRound, peakDecibels);
    const auto startOfRound = [&](int round) { return (round % roundsInSignal) * framesPerRound; };

    printConditions(options, framesPerRound);

    // Declared before the rows: the instances go before the formats that made them.
    host::PluginHost pluginHost;
    juce::VST3PluginFormat vst3;
    std::vector<std::string> failures;
    auto rows = loadRows(pluginHost, vst3, options, framesPerRound, failures);

    for (const auto& failure : failures)
        std::printf("FAILED TO LOAD: %s\n", failure.c_str());

    if (rows.empty())
        return 1;

    // Parameter changes and latency reports reach the hosts through the message loop.
    host::pumpMessages(100);

    for (auto& row : rows)
        for (int round = 0; round < settlingRounds; ++round)
            play(row, signal, startOfRound(round), framesPerRound, 1.0f);

    host::pumpMessages(100);

    for (int round = 0; round < options.rounds; ++round)
    {
        const auto start = startOfRound(round);

        // Each round begins at a different row, so that no row always follows the same one.
        for (size_t i = 0; i < rows.size(); ++i)
        {
            auto& row = rows[(i + (size_t)round) % rows.size()];
            const auto nanoseconds = play(row, signal, start, framesPerRound, 1.0f);
            row.nanosecondsPerFrame.push_back(nanoseconds / framesPerRound);
            row.inputEnergy += energy(signal, start, framesPerRound);
            row.outputEnergy += energy(row.audio, 0, framesPerRound);
        }
    }

    const auto quietGain = juce::Decibels::decibelsToGain(-quietDropDecibels);

    for (auto& row : rows)
    {
        for (int round = 0; round < settlingRounds; ++round)
            play(row, signal, startOfRound(round), framesPerRound, quietGain);

        const auto start = startOfRound(settlingRounds);
        play(row, signal, start, framesPerRound, quietGain);
        const auto inputEnergy = energy(signal, start, framesPerRound) * quietGain * quietGain;
        row.quietGainDecibels = 10.0 * std::log10(energy(row.audio, 0, framesPerRound) / inputEnergy);
    }

    host::pumpMessages(50);
    printResults(rows);

    auto allCompress = true;

    for (auto& row : rows)
    {
        allCompress = allCompress && row.compressionDecibels() >= leastCompressionDecibels;
        row.plugin->releaseResources();
    }

    if (!allCompress)
        std::printf("FAILED: a row does not compress, so its figure is not comparable\n");

    return failures.empty() && allCompress ? 0 : 1;
}

} // namespace
} // namespace tessaryl::bench

int main(int argc, char** argv)
{
    bool valid = false;
    const auto options = tessaryl::bench::parseOptions(argc, argv, valid);

    if (!valid)
    {
        std::fprintf(stderr, "usage: %s [--rounds=N] [--seconds=S] [--compare=DIR ...]\n", argv[0]);
        return 2;
    }

    // The plug-in writes its "Default" preset under HOME; keep that out of the user's files.
    const TemporaryHome home("tessaryl-peers-bench");

    if (!home.isReady())
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;
    return tessaryl::bench::run(options);
}
