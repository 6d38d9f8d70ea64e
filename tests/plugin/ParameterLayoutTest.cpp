/*
 * Pins down the parameter set as a host sees it: the count and order of getParameters, each float
 * parameter's range, skew, default and text, the three switches and the oversampling choice, how
 * values given from outside snap and clamp, and the numbers a host derives from the IDs. The
 * tables below hold the expected values, and each test builds a fresh CorvathAudioProcessor and
 * compares its parameters against them.
 */
#include "ProcessorTestSupport.h"

#include <algorithm>

using namespace TestSupport;

namespace
{
// One expected float parameter: its ID and display name, its range in the parameter's own units
// with step and skew, the default in those units, the label, and the text shown at the default.
struct FloatRow
{
    const char* id;
    const char* name;
    float start, end, interval, skew, defaultValue;
    const char* label;
    const char* defaultText;
};

// Every float parameter as the host sees it; the ranges are the single-precision values.
const FloatRow floatRows[] = {
    {"knob1", "Wet/Dry", 0.0f, 100.0f, 0.0001f, 1.0f, 0.0f, "Knob1", "0.0000"},
    {"knob2", "Input Gain", -48.0f, 24.0f, 0.1f, 1.8f, 0.0f, "Knob2", "0.0"},
    {"knob3", "Threshold", -10.0f, 24.0f, 0.001f, 1.0f, -10.0f, "Knob3", "-10.000"},
    {"knob4", "Ratio", 1.0f, 4.0f, 1.0f, 1.0f, 1.0f, "Knob4", "1"},
    {"knob5", "Attack", 1.0f, 6.0f, 1.0f, 1.0f, 1.0f, "Knob5", "1"},
    {"knob6", "Release", 1.0f, 6.0f, 1.0f, 1.0f, 1.0f, "Knob6", "1"},
    {"knob7", "Makeup Gain", -48.0f, 24.0f, 0.1f, 1.8f, 0.0f, "Knob7", "0.0"},
    {"knob8", "Freq", 1.0f, 5.0f, 1.0f, 1.0f, 1.0f, "Knob8", "1"},
    {"knob9", "Lift", 1.0f, 2.0f, 0.0001f, 1.0f, 1.0f, "Knob9", "1.0000"},
};

// Each row is an ID followed by the text expected both as the switch's name and as its label.
const char* const switchRows[][2] = {
    {"AutoGain power", "AutoGain Power"},
    {"sideChain power", "sideChain Power"},
    {"transX power", "transX Power"},
};

// The position of each ID here is the index the processor must give that parameter, with the
// oversampling choice last.
const char* const processorOrder[] = {"knob1",           "knob2",        "knob3", "knob4", "knob5",
                                      "knob6",           "knob7",        "knob8", "knob9", "AutoGain power",
                                      "sideChain power", "transX power", "os"};

struct HostNumber
{
    const char* id;
    juce::uint32 number;
};

// The host's numbering: each ID's string hash with the top bit cleared, listed in ascending order.
const HostNumber hostNumbers[] = {
    {"os", 3556u},
    {"knob1", 102203515u},
    {"knob2", 102203516u},
    {"knob3", 102203517u},
    {"knob4", 102203518u},
    {"knob5", 102203519u},
    {"knob6", 102203520u},
    {"knob7", 102203521u},
    {"knob8", 102203522u},
    {"knob9", 102203523u},
    {"transX power", 634862485u},
    {"sideChain power", 749632783u},
    {"AutoGain power", 1751745619u},
};

// Casts the signed string hash to unsigned and clears the top bit, so every number fits in 31
// bits; for "AutoGain power" the unsigned hash is 3899229267, and 3899229267 - 2147483648 =
// 1751745619, the value in the table.
juce::uint32 hostNumberOf(const juce::String& id)
{
    return static_cast<juce::uint32>(id.hashCode()) & 0x7fffffffu;
}
} // namespace

TEST(ParameterLayout, ThirteenParametersInProcessorOrder)
{
    CorvathAudioProcessor processor;
    const auto& parameters = processor.getParameters();

    ASSERT_EQ(parameters.size(), 13);
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i]);
        ASSERT_NE(withId, nullptr);
        // Compared by position, so adding, removing or reordering a parameter fails here first.
        EXPECT_EQ(withId->paramID, processorOrder[i]) << i;
        EXPECT_EQ(withId->getParameterIndex(), i);
        EXPECT_EQ(withId->getVersionHint(), 0) << withId->paramID;
        EXPECT_TRUE(withId->isAutomatable());
        EXPECT_FALSE(withId->isMetaParameter());
        EXPECT_EQ(withId->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST(ParameterLayout, FloatParameters)
{
    CorvathAudioProcessor processor;

    for (const auto& row : floatRows)
    {
        SCOPED_TRACE(row.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*>(processor.parameterTree->getParameter(row.id));
        ASSERT_NE(p, nullptr);

        // A maximum length of 100 is long enough that no name in the table is shortened.
        EXPECT_EQ(p->getName(100), row.name);
        EXPECT_EQ(p->getLabel(), row.label);
        EXPECT_EQ(p->range.start, row.start);
        EXPECT_EQ(p->range.end, row.end);
        EXPECT_EQ(p->range.interval, row.interval);
        EXPECT_EQ(p->range.skew, row.skew);
        EXPECT_FALSE(p->range.symmetricSkew);
        EXPECT_EQ(p->get(), row.defaultValue);
        // The normalised default mapped back to units must equal the row's default exactly, the
        // same value get() reports above.
        EXPECT_EQ(p->convertFrom0to1(static_cast<juce::AudioProcessorParameter*>(p)->getDefaultValue()),
                  row.defaultValue);
        EXPECT_EQ(p->getCurrentValueAsText(), row.defaultText);
    }
}

TEST(ParameterLayout, SwitchesAndOversamplingChoice)
{
    CorvathAudioProcessor processor;

    for (const auto& row : switchRows)
    {
        SCOPED_TRACE(row[0]);
        auto* p = dynamic_cast<juce::AudioParameterBool*>(processor.parameterTree->getParameter(row[0]));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(100), row[1]);
        EXPECT_EQ(p->getLabel(), row[1]);
        // Every switch starts off, so its normalised default is 0 and its text is "Off".
        EXPECT_FALSE(p->get());
        EXPECT_EQ(static_cast<juce::AudioProcessorParameter*>(p)->getDefaultValue(), 0.0f);
        EXPECT_EQ(p->getCurrentValueAsText(), "Off");
    }

    auto* os = dynamic_cast<juce::AudioParameterChoice*>(processor.parameterTree->getParameter("os"));
    ASSERT_NE(os, nullptr);
    EXPECT_EQ(os->getName(100), "OverSampling");
    EXPECT_EQ(os->getLabel(), "Oversampling Factor");
    EXPECT_EQ(os->choices, juce::StringArray("off", "2x", "4x", "8x"));
    EXPECT_EQ(os->getIndex(), 0);
    EXPECT_EQ(os->getCurrentValueAsText(), "off");
    // The choice maps its four entries onto indices 0 to 3 in steps of one.
    const auto& range = os->getNormalisableRange();
    EXPECT_EQ(range.start, 0.0f);
    EXPECT_EQ(range.end, 3.0f);
    EXPECT_EQ(range.interval, 1.0f);
}

TEST(ParameterLayout, ValuesFromOutsideSnapAndClamp)
{
    struct Case
    {
        const char* id;
        float given, expected;
    };

    // Each case gives a value in the parameter's units and the value expected back: 2.4 on the
    // whole-step knob4 becomes 2, 30 and -60 on knob2 clamp to 24 and -48, -20 on knob3 clamps to
    // its floor -10, 12.34567 on knob1 rounds to the 0.0001 step as 12.3457, 2.4 on the choice
    // becomes index 2, and 0.7 on a switch lands on 1.
    const Case cases[] = {
        {"knob4", 2.4f, 2.0f},          {"knob2", 30.0f, 24.0f},   {"knob2", -60.0f, -48.0f},
        {"knob5", 2.6f, 3.0f},          {"knob3", -20.0f, -10.0f}, {"knob9", 3.0f, 2.0f},
        {"knob1", 12.34567f, 12.3457f}, {"knob7", 3.14f, 3.1f},    {"os", 2.4f, 2.0f},
        {"AutoGain power", 0.7f, 1.0f},
    };

    CorvathAudioProcessor processor;

    for (const auto& c : cases)
    {
        set(processor, c.id, c.given);
        EXPECT_NEAR(raw(processor, c.id), c.expected, 1.0e-5f) << c.id << " given " << c.given;
    }
}

TEST(ParameterLayout, SkewedGainsGiveMoreTravelNearTheTop)
{
    struct Case
    {
        float normalised, decibels;
    };

    // With skew 1.8 over -48 to 24 dB, a normalised p maps to -48 + 72 * p^(1/1.8): p = 0.5 gives
    // 0.5^0.556 = 0.680, 72 * 0.680 = 49.0, so about 1.0 dB on the 0.1 dB step; the ends map
    // exactly to -48 and 24.
    const Case cases[] = {{0.5f, 1.0f}, {0.25f, -14.7f}, {0.75f, 13.4f}, {0.0f, -48.0f}, {1.0f, 24.0f}};

    CorvathAudioProcessor processor;

    for (const char* id : {"knob2", "knob7"})
    {
        auto& p = parameter(processor, id);

        for (const auto& c : cases)
        {
            p.setValueNotifyingHost(c.normalised);
            EXPECT_NEAR(raw(processor, id), c.decibels, 1.0e-4f) << id << " at " << c.normalised;
        }

        // The reverse mapping, (48/72)^1.8 = 0.482, puts 0 dB just below the middle of the knob's
        // travel.
        EXPECT_NEAR(p.convertTo0to1(0.0f), 0.482f, 0.001f) << id;
    }
}

TEST(ParameterLayout, HostNumbersFollowFromTheIds)
{
    CorvathAudioProcessor processor;
    std::vector<std::pair<juce::uint32, juce::String>> numbered;

    for (auto* p : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(p)->paramID;
        numbered.emplace_back(hostNumberOf(id), id);
    }

    // stable_sort keeps processor order among equal numbers, so the order stays fixed even if two
    // IDs ever hashed alike.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    ASSERT_EQ(numbered.size(), std::size(hostNumbers));
    for (size_t i = 0; i < numbered.size(); ++i)
    {
        EXPECT_EQ(numbered[i].second, hostNumbers[i].id) << "host position " << i;
        EXPECT_EQ(numbered[i].first, hostNumbers[i].number) << hostNumbers[i].id;
    }

    EXPECT_EQ(static_cast<juce::uint32>(juce::String("AutoGain power").hashCode()), 3899229267u);
}
