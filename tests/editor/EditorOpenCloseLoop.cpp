// Opens, resizes, paints and closes the editor 200 times on one processor, then shuts down.
// Run under valgrind by the test suite: any block lost, and any read or write of freed memory
// (a member torn down in the wrong order), fails the run.

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "TemporaryHome.h"
#include "WindowScaleSettings.h"

#include <juce_events/juce_events.h>

int main()
{
    const TemporaryHome home("tessaryl-editor-loop");

    if (!home.isReady())
        return 2;

    WindowScaleSettings::setFolderOverride(juce::File(home.path().string()).getChildFile("settings"));

    {
        juce::ScopedJuceInitialiser_GUI juce;

        {
            CorvathAudioProcessor processor;

            for (int i = 0; i < 200; ++i)
            {
                auto editor = std::make_unique<CorvathAudioProcessorEditor>(processor);
                editor->setVisible(true);
                const int width = i % 2 == 0 ? 1000 : 900;
                editor->setSize(width, juce::roundToInt(width * 388.0 / 900.0));
                editor->createComponentSnapshot(editor->getLocalBounds(), true, 0.5f);
                juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            }
        }

        // The framework's caches let go of what they hold before it shuts down.
        juce::ImageCache::releaseUnusedImages();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }

    return 0;
}
