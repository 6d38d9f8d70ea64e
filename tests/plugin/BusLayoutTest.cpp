// The processor's own rule for the channel layouts a host proposes: mono or stereo, the same in
// and out, both buses enabled. What the VST3 and LV2 hosts make of it is shown in tests/host.

#include "ProcessorTestSupport.h"

using namespace TestSupport;

TEST(BusLayout, AcceptsMonoOrStereoTheSameInAndOutAndNothingElse)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };

    const Case cases[] = {
        {"mono to mono", Set::mono(), Set::mono(), true},
        {"stereo to stereo", Set::stereo(), Set::stereo(), true},
        {"stereo to mono", Set::stereo(), Set::mono(), false},
        {"mono to stereo", Set::mono(), Set::stereo(), false},
        {"disabled input", Set::disabled(), Set::stereo(), false},
        {"disabled output", Set::stereo(), Set::disabled(), false},
        {"both disabled", Set::disabled(), Set::disabled(), false},
        {"5.1 to 5.1", Set::create5point1(), Set::create5point1(), false},
        {"two discrete channels", Set::discreteChannels(2), Set::discreteChannels(2), false},
        {"LCR to LCR", Set::createLCR(), Set::createLCR(), false},
    };

    CorvathAudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout(c.in, c.out)), c.accepted) << c.what;

    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE(processor.checkBusesLayoutSupported(noBuses));

    // A refused layout leaves the one in force.
    EXPECT_TRUE(processor.setBusesLayout(layout(Set::mono(), Set::mono())));
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 1);
    EXPECT_FALSE(processor.setBusesLayout(layout(Set::stereo(), Set::mono())));
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 1);
}
