// Prints the parameters held in an LV2 state that a host saved for the plug-in (its state.ttl):
// the state is given to a fresh processor, which then reports each parameter as ID=VALUE in real
// units, one per line. A host such as Ardour shows no values for the LV2's parameters, so this
// is how a test reads what the host saved.
//
// usage: print_lv2_state STATE.ttl

#include "PluginProcessor.h"

#include <cstdio>

namespace
{

int run (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: print_lv2_state STATE.ttl\n");
        return 2;
    }

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto text = file.loadFileAsString();

    // JUCE's LV2 wrapper keeps the whole state as one string property, "...:StateString", in its
    // own base-64 form.
    const auto property = text.fromFirstOccurrenceOf (":StateString>", false, false);
    const auto encoded = property.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock state;

    if (encoded.isEmpty() || ! state.fromBase64Encoding (encoded))
    {
        std::fprintf (stderr, "print_lv2_state: no plug-in state in %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }

    CorvathAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            std::printf ("%s=%.6g\n", ranged->getParameterID().toRawUTF8(), ranged->convertFrom0to1 (ranged->getValue()));

    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    // The processor writes its preset folder under HOME; callers point HOME at a scratch folder.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}
