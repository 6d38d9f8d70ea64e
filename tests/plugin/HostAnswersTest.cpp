/*
 * Checks the fixed answers CorvathAudioProcessor gives a host. These cover its name and MIDI and
 * tail flags, a single program that ignores program calls, one stereo bus each way, which bus
 * layouts it accepts, and its members' values straight after construction. Each test builds its
 * own processor, so no state carries from one test to the next.
 */
#include "ProcessorTestSupport.h"

using namespace TestSupport;

TEST(HostAnswers, FixedAnswers)
{
    CorvathAudioProcessor processor;

    EXPECT_EQ(processor.getName(), "Tessaryl");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_FALSE(processor.supportsDoublePrecisionProcessing());
    // A null bypass parameter means the processor offers the host no parameter of its own for
    // bypassing it.
    EXPECT_EQ(processor.getBypassParameter(), nullptr);
}

TEST(HostAnswers, OneUnnamedProgramThatNothingChanges)
{
    CorvathAudioProcessor processor;
    // The state is captured before any program call, so the final comparison shows those calls
    // left it untouched.
    const auto stateBefore = stateOf(processor);

    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);

    // Index 3 is beyond the single program, and the current program must stay at 0 rather than
    // follow it.
    processor.setCurrentProgram(3);
    processor.changeProgramName(0, "Renamed");

    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // The valid index 0 and the out-of-range indices, including -1, all give an empty name, so the
    // rename at 0 was not kept.
    for (int index : {0, 1, 5, -1})
        EXPECT_EQ(processor.getProgramName(index), juce::String()) << index;
    EXPECT_EQ(stateOf(processor), stateBefore);
}

TEST(HostAnswers, OneStereoInputAndOutputBusByDefault)
{
    CorvathAudioProcessor processor;

    // ASSERT rather than EXPECT, because the lines below dereference getBus(…, 0) and would crash
    // on a missing bus.
    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getChannelLayoutOfBus(true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ(processor.getChannelLayoutOfBus(false, 0), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(processor.getBus(true, 0)->isEnabledByDefault());
    EXPECT_TRUE(processor.getBus(false, 0)->isEnabledByDefault());
}

TEST(HostAnswers, BusRule)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };

    // Only a matching mono pair or a matching stereo pair is accepted. Any mismatch, any disabled
    // side, or any wider or discrete layout is refused, even two discrete channels, which have
    // stereo's channel count.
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

    // A default BusesLayout has no buses at all and must be refused, not treated as a match.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE(processor.checkBusesLayoutSupported(noBuses));

    EXPECT_TRUE(processor.setBusesLayout(layout(Set::mono(), Set::mono())));
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 1);
    // A refused layout is not applied: the output keeps the single channel from the mono layout
    // set just before.
    EXPECT_FALSE(processor.setBusesLayout(layout(Set::stereo(), Set::mono())));
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 1);
}

TEST(HostAnswers, StateRightAfterConstruction)
{
    CorvathAudioProcessor processor;

    // -1 means no factor has been applied yet; preparation replaces it with the chosen one.
    EXPECT_EQ(processor.currentOversampling, -1);
    EXPECT_EQ(processor.gainReductionMeter.load(), 0.0f);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    // None of the three oversampler sets holds a built oversampler before preparation.
    for (const auto* set :
         {&processor.mainOversamplers, &processor.sideChainOversamplers, &processor.dryOversamplers})
        for (const auto& oversampler : *set)
            EXPECT_EQ(oversampler, nullptr);

    EXPECT_EQ(processor.oversamplingChoices, juce::StringArray("off", "2x", "4x", "8x"));
    EXPECT_EQ(processor.parameterTree->state.getProperty("Current_Selected_Preset"), juce::var("Default"));
    EXPECT_EQ(processor.parameterTree->state.getProperty("Preset_Has_Been_Modified"), juce::var(false));
}
