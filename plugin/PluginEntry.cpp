// The top of the plug-in: the framework's wrappers create the processor here, and the processor
// its editor. Only this file knows both, so the processor's library needs nothing of the editor's.
#include "PluginEditor.h"
#include "PluginProcessor.h"

juce::AudioProcessorEditor* CorvathAudioProcessor::createEditor()
{
    return new CorvathAudioProcessorEditor(*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvathAudioProcessor();
}
