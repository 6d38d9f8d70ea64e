// Resident memory per instance of Tessaryl's built VST3 and LV2 beside the Debian LV2 peers, at
// blocks of 64, 512, 4096 and 8192 samples. Each figure comes from a process of its own: it loads
// one instance of the plug-in through JUCE's hosting (so that the libraries and everything shared
// are in place), reads its resident memory, then loads N more instances, each set to stereo,
// prepared at 48 kHz with the block size and run for one block of pink noise, and reads it again:
// the growth over N is the memory one more instance holds. scripts/bench-memory installs the
// peers and runs this.
//
// Options: --instances=N (from 10 to 50, default 20).

#include "PeerPlugins.h"
#include "PinkNoise.h"
#include "TemporaryHome.h"
#include "plugin_host.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tessaryl::bench
{
namespace
{
constexpr double sampleRate = 48000.0;
const int blockSizes[] = {64, 512, 4096, 8192};

/** What is measured: the built Tessaryl in one of its formats, or an installed peer. */
struct Subject
{
    std::string name;
    enum class Kind
    {
        tessarylVst3,
        tessarylLv2,
        peer
    } kind;
    std::string uri; // of a peer
};

std::vector<Subject> subjects()
{
    std::vector<Subject> all{{"Tessaryl VST3", Subject::Kind::tessarylVst3, {}},
                             {"Tessaryl LV2", Subject::Kind::tessarylLv2, {}}};

    for (const auto& peer : peerPlugins())
        all.push_back({peer.name, Subject::Kind::peer, peer.uri});

    return all;
}

/** The process's resident memory in bytes, from /proc/self/statm. */
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return static_cast<double>(residentPages) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

std::unique_ptr<juce::PluginDescription> findDescription(juce::AudioPluginFormatManager& formats,
                                                         const Subject& subject)
{
    juce::OwnedArray<juce::PluginDescription> found;

    for (auto* format : formats.getFormats())
    {
        if (subject.kind == Subject::Kind::tessarylVst3 && format->getName() == "VST3")
        {
            format->findAllTypesForFile(found, TESSARYL_VST3_BUNDLE);
        }
        else if (subject.kind == Subject::Kind::tessarylLv2 && format->getName() == "LV2")
        {
            // The built bundle's folder, read last, takes the place of any installed copy.
            const auto folder = juce::File(TESSARYL_LV2_BUNDLE).getParentDirectory();
            format->searchPathsForPlugins(juce::FileSearchPath(folder.getFullPathName()), false, false);
            format->findAllTypesForFile(found, TESSARYL_LV2_URI);
        }
        else if (subject.kind == Subject::Kind::peer && format->getName() == "LV2")
        {
            format->findAllTypesForFile(found, subject.uri);
        }
    }

    if (found.isEmpty())
        return nullptr;

    return std::make_unique<juce::PluginDescription>(*found.getFirst());
}

/** A new instance, set to stereo, prepared and run for one block; null if it cannot play stereo. */
std::unique_ptr<juce::AudioPluginInstance> loadAndRun(juce::AudioPluginFormatManager& formats,
                                                      const juce::PluginDescription& description,
                                                      int blockSize, const juce::AudioBuffer<float>& noise)
{
    juce::String error;
    auto plugin = formats.createPluginInstance(description, sampleRate, blockSize, error);

    if (plugin == nullptr)
        return nullptr;

    plugin->disableNonMainBuses();
    auto layout = plugin->getBusesLayout();

    if (!layout.inputBuses.isEmpty())
        layout.inputBuses.getReference(0) = juce::AudioChannelSet::stereo();

    if (!layout.outputBuses.isEmpty())
        layout.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();

    plugin->setBusesLayout(layout);

    if (plugin->getMainBusNumInputChannels() < 2 || plugin->getMainBusNumOutputChannels() != 2)
        return nullptr;

    plugin->prepareToPlay(sampleRate, blockSize);

    // A plug-in that keeps more input channels (ZamCompX2's side-chain input) gets silence there.
    const auto numChannels =
        std::max(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> block(numChannels, blockSize);
    block.clear();

    for (int channel = 0; channel < 2; ++channel)
        block.copyFrom(channel, 0, noise, channel, 0, blockSize);

    juce::MidiBuffer midi;
    plugin->processBlock(block, midi);
    return plugin;
}

/** One figure, in a process of its own: KiB per instance, printed on its own line. */
int measure(const Subject& subject, int blockSize, int numInstances)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat(new juce::VST3PluginFormat());
    formats.addFormat(new juce::LV2PluginFormat());

    const auto description = findDescription(formats, subject);

    if (description == nullptr)
    {
        std::printf("not found\n");
        return 1;
    }

    const auto noise = stereoPinkNoise(blockSize, -12.0f);
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    // The first instance brings in the libraries and whatever all instances share.
    instances.push_back(loadAndRun(formats, *description, blockSize, noise));

    if (instances.front() == nullptr)
    {
        std::printf("does not load or play stereo\n");
        return 1;
    }

    const auto before = residentBytes();

    for (int i = 0; i < numInstances; ++i)
        instances.push_back(loadAndRun(formats, *description, blockSize, noise));

    const auto after = residentBytes();
    std::printf("%.0f\n", (after - before) / numInstances / 1024.0);

    for (auto& instance : instances)
        if (instance != nullptr)
            instance->releaseResources();

    instances.clear();
    return 0;
}

/** Runs the measurement of one subject and block size in a child process; its figure or "-". */
std::string measureInChild(size_t subjectIndex, int blockSize, int numInstances)
{
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();

    if (!child.start(juce::StringArray{self, "--measure=" + juce::String((int)subjectIndex),
                                       "--block=" + juce::String(blockSize),
                                       "--instances=" + juce::String(numInstances)},
                     juce::ChildProcess::wantStdOut))
        return "-";

    const auto output = juce::StringArray::fromLines(child.readAllProcessOutput().trim());
    const auto last = output.isEmpty() ? juce::String() : output[output.size() - 1];
    return child.getExitCode() == 0 && last.containsOnly("0123456789-") ? last.toStdString() : "-";
}

int report(int numInstances)
{
    const auto all = subjects();

    std::printf("Resident memory per instance, in KiB: growth of the process's resident memory over %d "
                "instances\n",
                numInstances);
    std::printf("loaded after a first one through JUCE's hosting, each stereo, prepared at %.0f Hz with the "
                "block size\n",
                sampleRate);
    std::printf("and run for one block of pink noise; one process per figure\n\n");
    std::printf("%-24s", "block size");

    for (const int blockSize : blockSizes)
        std::printf(" %10d", blockSize);

    std::printf("\n");

    for (size_t i = 0; i < all.size(); ++i)
    {
        std::printf("%-24s", all[i].name.c_str());
        std::fflush(stdout);

        for (const int blockSize : blockSizes)
        {
            std::printf(" %10s", measureInChild(i, blockSize, numInstances).c_str());
            std::fflush(stdout);
        }

        std::printf("\n");
    }

    return 0;
}

int optionValue(const juce::String& argument)
{
    return argument.fromFirstOccurrenceOf("=", false, false).getIntValue();
}
} // namespace
} // namespace tessaryl::bench

int main(int argc, char** argv)
{
    using namespace tessaryl::bench;

    int numInstances = 20, subjectIndex = -1, blockSize = 0;
    bool valid = true;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument(argv[i]);

        if (argument.startsWith("--instances="))
            numInstances = optionValue(argument);
        else if (argument.startsWith("--measure="))
            subjectIndex = optionValue(argument);
        else if (argument.startsWith("--block="))
            blockSize = optionValue(argument);
        else
            valid = false;
    }

    const auto all = subjects();
    valid = valid && numInstances >= 10 && numInstances <= 50 &&
            (subjectIndex < 0 || (subjectIndex < (int)all.size() && blockSize > 0));

    if (!valid)
    {
        std::fprintf(stderr, "usage: %s [--instances=N], N from 10 to 50\n", argv[0]);
        return 2;
    }

    // The plug-in writes its "Default" preset under HOME; keep that out of the user's files.
    const TemporaryHome home("tessaryl-memory-bench");

    if (!home.isReady())
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;

    if (subjectIndex >= 0)
        return measure(all[(size_t)subjectIndex], blockSize, numInstances);

    return report(numInstances);
}
