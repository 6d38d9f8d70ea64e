// libFuzzer target: random bytes handed to the processor's state restore, as a host or a shared
// preset file may hand them. Every input must leave a processor that still saves its state and
// processes audio.

#include "PluginProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{

struct Harness
{
    Harness()
    {
        processor = std::make_unique<CorvathAudioProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);
        block.setSize (2, blockSize);
    }

    static constexpr int blockSize = 64;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<CorvathAudioProcessor> processor;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    juce::MemoryBlock saved;
};

Harness* harness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor writes its preset folder under HOME: keep it away from the user's files.
    static auto home = (std::filesystem::temp_directory_path() / "tessaryl-fuzz-XXXXXX").string();

    if (mkdtemp (home.data()) == nullptr)
        std::abort();

    setenv ("HOME", home.c_str(), 1);
    std::atexit (
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all (home, ignored);
        });

    harness = new Harness();

    // A real state as a starting point, so that mutations reach past the stream's header.
    if (const char* seedFolder = std::getenv ("TESSARYL_FUZZ_SEED_DIR"))
    {
        juce::MemoryBlock state;
        harness->processor->getStateInformation (state);
        juce::File (seedFolder).getChildFile ("default-state").replaceWithData (state.getData(), state.getSize());
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = *harness->processor;
    processor.setStateInformation (data, (int) size);

    // Still usable: its own state reads back as a tree, and a block of audio comes out finite.
    processor.getStateInformation (harness->saved);

    if (! juce::ValueTree::readFromData (harness->saved.getData(), harness->saved.getSize()).isValid())
        std::abort();

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < Harness::blockSize; ++i)
            harness->block.setSample (channel, i, 0.5f * (float) ((i * 7 + channel * 3) % 19 - 9) / 9.0f);

    processor.processBlock (harness->block, harness->midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < Harness::blockSize; ++i)
            if (! std::isfinite (harness->block.getSample (channel, i)))
                std::abort();

    return 0;
}
