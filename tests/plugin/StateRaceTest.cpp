// A host that saves its project off the message thread: the state is read while the audio thread
// processes, automation moves every parameter and the framework's timer on the message thread
// copies parameter values into the tree. Under ThreadSanitizer (scripts/sanitize tsan) a race
// between any two of them is reported; in every build each saved state must be whole.

#include "ProcessorTestSupport.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using namespace TestSupport;

TEST(StateRace, SavesOffTheMessageThreadWhileAudioAutomationAndTheTreeTimerRun)
{
    CorvathAudioProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    const auto firstState = stateOf(processor);

    std::atomic<bool> stop{false};
    std::atomic<int> savedStates{0};
    std::atomic<int> incompleteStates{0};
    std::atomic<bool> automationReachedAState{false};

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, blockSize);
            juce::MidiBuffer midi;
            const auto signal = sine(440.0, 0.5f);

            for (int block = 0; !stop; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample(ch, i, signal(block * blockSize + i, ch));
                processor.processBlock(buffer, midi);
            }
        });

    std::thread automation(
        [&]
        {
            std::mt19937 random(7);

            while (!stop)
            {
                for (auto* p : processor.getParameters())
                    p->setValueNotifyingHost(static_cast<float>(random() % 1001) / 1000.0f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    std::thread saver(
        [&]
        {
            while (!stop)
            {
                juce::MemoryBlock state;
                processor.getStateInformation(state);
                const auto tree = treeOf(state);

                if (!tree.hasType("Tessaryl") || tree.getNumChildren() != 13)
                    ++incompleteStates;
                if (state != firstState)
                    automationReachedAState = true;
                ++savedStates;
            }
        });

    // This thread is the message thread; its loop runs the tree's timer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(700);
    stop = true;
    audio.join();
    automation.join();
    saver.join();

    EXPECT_GT(savedStates.load(), 0);
    EXPECT_EQ(incompleteStates.load(), 0);
    EXPECT_TRUE(automationReachedAState.load()) << "no saved state shows the automation";
}
