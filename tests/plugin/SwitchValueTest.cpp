// A host may set a switch to any normalised value; the switch reports exactly 0 (off) or 1 (on)
// to everything that asks: the host, the state, the tree's raw value and its listeners.

#include "ProcessorTestSupport.h"

#include <limits>

using namespace TestSupport;

namespace
{
const char* const switchIds[] = {"AutoGain power", "sideChain power", "transX power"};

struct SwitchCase
{
    float set, reported;
};

const SwitchCase switchCases[] = {
    {0.3f, 0.0f}, {0.5f, 1.0f}, {0.7f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};

/** Records the last value that the processor's listeners were given for each parameter. */
struct LastReported : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        values[index] = value;
    }

    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> values;
};
} // namespace

TEST(SwitchValue, ReportsExactlyOffOrOnWhateverAHostSetsAndAfterAStateRoundTrip)
{
    for (const auto& c : switchCases)
    {
        for (const auto* id : switchIds)
        {
            SCOPED_TRACE(testing::Message() << id << " set to " << c.set);
            CorvathAudioProcessor processor;
            auto& p = parameter(processor, id);

            p.setValueNotifyingHost(c.set);
            EXPECT_EQ(p.getValue(), c.reported);
            EXPECT_EQ(raw(processor, id), c.reported);
            EXPECT_EQ(p.getCurrentValueAsText(), c.reported == 1.0f ? "On" : "Off");

            const auto bytes = stateOf(processor);
            EXPECT_EQ(static_cast<double>(treeOf(bytes).getChildWithProperty("id", id)["value"]),
                      static_cast<double>(c.reported));

            setState(processor, bytes);
            EXPECT_EQ(p.getValue(), c.reported) << "restored into the same processor";

            CorvathAudioProcessor fresh;
            setState(fresh, bytes);
            EXPECT_EQ(parameter(fresh, id).getValue(), c.reported) << "restored into a fresh processor";
        }
    }
}

// A host shows the number it last set until the switch is reported to it: a restore reports
// every switch, also one that it leaves as it was.
TEST(SwitchValue, ARestoreReportsEverySwitchAlsoWhenItDoesNotChange)
{
    CorvathAudioProcessor processor;
    const auto bytes = stateOf(processor);

    for (const auto* id : switchIds)
        parameter(processor, id).setValueNotifyingHost(0.3f);

    LastReported reported;
    processor.addListener(&reported);
    setState(processor, bytes);
    processor.removeListener(&reported);

    for (const auto* id : switchIds)
    {
        const int index = parameter(processor, id).getParameterIndex();
        ASSERT_EQ(reported.values.count(index), 1u) << id;
        EXPECT_EQ(reported.values[index], 0.0f) << id;
    }
}
