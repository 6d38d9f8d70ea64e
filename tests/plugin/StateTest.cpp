/*
 * Checks the bytes that the processor writes for a host and how it reads them back. A new
 * processor's state must have an exact layout: root type "Tessaryl", two preset properties, and 13
 * PARAM children in a fixed order with double values. A restore is checked for its per-child rules
 * (a missing value, out-of-range and between-step values, a missing child, unknown ids, NaN), for
 * refusing bytes that hold no tree or another root type, and for writing over the whole block. A
 * save must also show parameter changes without waiting for the tree's timer. Each test builds its
 * own processors, so no state passes between tests.
 */
#include "ProcessorTestSupport.h"

#include <limits>

using namespace TestSupport;

namespace
{
// The ids are in ascending character order, the order in which BytesOfANewProcessor requires the
// children.
const char* const idsInStateOrder[] = {
    "AutoGain power", "knob1", "knob2", "knob3", "knob4",           "knob5",       "knob6",
    "knob7",          "knob8", "knob9", "os",    "sideChain power", "transX power"};

// Paired by index with idsInStateOrder and compared exactly, e.g. knob3 is -10.0 and knob4 is 1.0.
const double defaultsInStateOrder[] = {0.0, 0.0, 0.0, -10.0, 1.0, 1.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0};

/** A state made by hand: root type, then "PARAM" children given as id and (optional) value. */
juce::ValueTree stateWith(const juce::String& rootType,
                          std::initializer_list<std::pair<const char*, juce::var>> params)
{
    juce::ValueTree root(rootType);
    // These differ from a new processor's "Default" and false, so a test can see whether they were
    // taken.
    root.setProperty("Current_Selected_Preset", "Hand made", nullptr);
    root.setProperty("Preset_Has_Been_Modified", true, nullptr);

    for (const auto& [id, value] : params)
    {
        juce::ValueTree child("PARAM");
        child.setProperty("id", id, nullptr);
        // A void var leaves out "value", which is the "no value" case in RestoreRules.
        if (!value.isVoid())
            child.setProperty("value", value, nullptr);
        root.appendChild(child, nullptr);
    }

    return root;
}

juce::ValueTree childFor(const juce::ValueTree& root, const char* id)
{
    // Gives the first child with that id, or an invalid tree when there is none.
    return root.getChildWithProperty("id", id);
}
} // namespace

TEST(HostState, BytesOfANewProcessor)
{
    CorvathAudioProcessor processor;
    const auto bytes = stateOf(processor);
    const auto root = treeOf(bytes);

    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(root.getType().toString(), "Tessaryl");
    // The properties are checked by index below, so their order is part of the format.
    ASSERT_EQ(root.getNumProperties(), 2);
    EXPECT_EQ(root.getPropertyName(0).toString(), "Current_Selected_Preset");
    EXPECT_EQ(root.getPropertyName(1).toString(), "Preset_Has_Been_Modified");
    EXPECT_TRUE(root.getProperty("Current_Selected_Preset").isString());
    EXPECT_EQ(root.getProperty("Current_Selected_Preset").toString(), "Default");
    EXPECT_TRUE(root.getProperty("Preset_Has_Been_Modified").isBool());
    EXPECT_FALSE(static_cast<bool>(root.getProperty("Preset_Has_Been_Modified")));

    ASSERT_EQ(root.getNumChildren(), 13);
    for (int i = 0; i < 13; ++i)
    {
        const auto child = root.getChild(i);
        SCOPED_TRACE(idsInStateOrder[i]);
        EXPECT_EQ(child.getType().toString(), "PARAM");
        EXPECT_EQ(child.getNumChildren(), 0);
        ASSERT_EQ(child.getNumProperties(), 2);
        EXPECT_EQ(child.getPropertyName(0).toString(), "id");
        EXPECT_EQ(child.getPropertyName(1).toString(), "value");
        EXPECT_EQ(child.getProperty("id").toString(), idsInStateOrder[i]);
        // The values must be stored as doubles, not as ints or floats, even for whole numbers.
        EXPECT_TRUE(child.getProperty("value").isDouble());
        EXPECT_EQ(static_cast<double>(child.getProperty("value")), defaultsInStateOrder[i]);
    }

    // Nothing precedes or follows the tree.
    EXPECT_EQ(bytesOf(root), bytes);
}

TEST(HostState, RoundTripIntoAFreshInstanceIsExact)
{
    CorvathAudioProcessor source;
    set(source, "knob2", -7.5f);
    set(source, "knob4", 3.0f);
    set(source, "knob9", 1.4321f);
    set(source, "os", 2.0f);
    set(source, "transX power", 1.0f);
    letTreeCatchUp();
    // Written straight into the tree after it catches up, so the preset name travels in the bytes
    // as well.
    source.parameterTree->state.setProperty("Current_Selected_Preset", "Drums", nullptr);
    const auto bytes = stateOf(source);

    CorvathAudioProcessor destination;
    setState(destination, bytes);

    EXPECT_EQ(stateOf(destination), bytes);
    for (auto* p : source.getParameters())
    {
        // Every parameter is compared through its paramID, so all 13 are covered, not only the
        // ones set above.
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID*>(p)->paramID;
        EXPECT_EQ(raw(destination, id.toRawUTF8()), raw(source, id.toRawUTF8())) << id;
    }
    EXPECT_EQ(destination.parameterTree->state.getProperty("Current_Selected_Preset").toString(), "Drums");
}

TEST(HostState, BytesThatHoldNoTreeChangeNothing)
{
    CorvathAudioProcessor processor;
    set(processor, "knob3", 12.0f);
    letTreeCatchUp();
    const auto before = stateOf(processor);
    // knob3 at 12 differs from its default of -10, so a reset by any input would show.
    const float knob3 = raw(processor, "knob3");

    const std::vector<std::vector<unsigned char>> inputs = {
        {},
        {0},
        {0, 1, 2, 3},
        {0, 'T', 'e', 's', 's', 0, 0, 0},
    };

    for (const auto& input : inputs)
    {
        processor.setStateInformation(input.data(), static_cast<int>(input.size()));
        EXPECT_EQ(stateOf(processor), before) << input.size() << " bytes";
        EXPECT_EQ(raw(processor, "knob3"), knob3);
    }

    // A null pointer with size 0 is one more input that holds no tree.
    processor.setStateInformation(nullptr, 0);
    EXPECT_EQ(stateOf(processor), before);
}

TEST(HostState, RestoreRules)
{
    CorvathAudioProcessor processor;
    set(processor, "knob4", 3.0f);
    set(processor, "knob7", 5.0f);
    set(processor, "knob1", 40.0f);

    // "knob4" has no value, "knob7" has no child at all, "knob2" and "knob5" are out of range or
    // between steps, and one child names no parameter.
    const auto state = stateWith("Tessaryl", {{"knob4", {}},
                                              {"knob2", 30.0},
                                              {"knob5", 2.6},
                                              {"knob1", 12.5},
                                              {"knob3", -20.0},
                                              {"unknown", 3.0}});
    // Traced: knob2 30 comes back as 24, knob5 2.6 as 3, knob3 -20 as -10, knob1 12.5 unchanged
    // from the 40 set before, and knob4 falls to its default of 1.
    setState(processor, bytesOf(state));

    EXPECT_EQ(raw(processor, "knob4"), 1.0f) << "a child without a value gives the default";
    EXPECT_EQ(raw(processor, "knob2"), 24.0f);
    EXPECT_EQ(raw(processor, "knob5"), 3.0f);
    EXPECT_EQ(raw(processor, "knob1"), 12.5f);
    EXPECT_EQ(raw(processor, "knob3"), -10.0f);
    EXPECT_EQ(raw(processor, "knob7"), 5.0f) << "a parameter missing from the state keeps its value";

    const auto& root = processor.parameterTree->state;
    EXPECT_EQ(root.getProperty("Current_Selected_Preset").toString(), "Hand made");
    EXPECT_TRUE(childFor(root, "unknown").isValid()) << "children naming no parameter stay";

    const auto knob7 = childFor(root, "knob7");
    ASSERT_TRUE(knob7.isValid()) << "a missing child is appended";
    // The hand-made state has six children, so an appended knob7 sits at index 6 or later.
    EXPECT_GE(root.indexOf(knob7), 6);
    EXPECT_EQ(knob7.getType().toString(), "PARAM");
}

TEST(HostState, AStateOfAnotherRootTypeIsRefused)
{
    CorvathAudioProcessor processor;
    const auto before = stateOf(processor);

    // The types differ from our own in letter case, by a suffix, or by being the child type, and
    // none is taken.
    for (const char* type : {"SomethingElse", "tessaryl", "Tessaryl2", "PARAM"})
    {
        setState(processor, bytesOf(stateWith(type, {{"knob1", 5.0}})));

        EXPECT_EQ(stateOf(processor), before) << type;
        // knob1 stays at its default of 0.
        EXPECT_EQ(raw(processor, "knob1"), 0.0f) << type;
    }

    // The same content under our own type is taken.
    setState(processor, bytesOf(stateWith("Tessaryl", {{"knob1", 5.0}})));
    EXPECT_EQ(raw(processor, "knob1"), 5.0f);
    EXPECT_EQ(processor.parameterTree->state.getType().toString(), "Tessaryl");
}

TEST(HostState, StateWithoutPresetPropertiesLeavesRootWithoutThem)
{
    CorvathAudioProcessor processor;
    auto state = stateWith("Tessaryl", {{"knob1", 5.0}});
    // Removing every root property leaves a root without the two preset properties.
    state.removeAllProperties(nullptr);

    setState(processor, bytesOf(state));

    // The loaded root replaces the old one's properties instead of being merged with them.
    EXPECT_FALSE(processor.parameterTree->state.hasProperty("Current_Selected_Preset"));
    EXPECT_FALSE(processor.parameterTree->state.hasProperty("Preset_Has_Been_Modified"));
    EXPECT_EQ(raw(processor, "knob1"), 5.0f);
}

TEST(HostState, AValueThatIsNotANumberKeepsThatParameterAndRestoresTheRest)
{
    CorvathAudioProcessor processor;
    set(processor, "knob2", 7.0f);
    set(processor, "knob4", 3.0f);

    setState(processor, bytesOf(stateWith("Tessaryl", {{"knob1", 5.0},
                                                       {"knob2", std::nan("")},
                                                       {"knob3", 18.0},
                                                       {"knob4", "nan"},
                                                       {"unknown", std::nan("")}})));

    EXPECT_EQ(raw(processor, "knob1"), 5.0f);
    // knob1 and knob3 show that the other children still load.
    EXPECT_FLOAT_EQ(raw(processor, "knob3"), 18.0f);
    // A NaN double and the string "nan" are both refused for that child only: knob2 keeps 7 and
    // knob4 keeps 3.
    EXPECT_EQ(raw(processor, "knob2"), 7.0f);
    EXPECT_EQ(raw(processor, "knob4"), 3.0f);
    // Unlike a valid unknown child in RestoreRules, this one is not kept in the tree.
    EXPECT_FALSE(childFor(processor.parameterTree->state, "unknown").isValid())
        << "a NaN child that names no parameter has no effect";
}

TEST(HostState, AParameterAHostSetToNaNIsSavedAtItsDefaultAndTheRestComesBack)
{
    CorvathAudioProcessor saved;
    set(saved, "knob3", 18.0f);
    set(saved, "knob5", 4.0f);
    parameter(saved, "knob9").setValueNotifyingHost(std::numeric_limits<float>::quiet_NaN());
    letTreeCatchUp();

    const auto bytes = stateOf(saved);
    // No child's value may be NaN in the saved bytes.
    for (const auto& child : treeOf(bytes))
        EXPECT_FALSE(std::isnan(static_cast<double>(child.getProperty("value")))) << child["id"].toString();

    CorvathAudioProcessor restored;
    set(restored, "knob9", 1.7f);
    setState(restored, bytes);
    EXPECT_FLOAT_EQ(raw(restored, "knob3"), 18.0f);
    EXPECT_EQ(raw(restored, "knob5"), 4.0f);
    EXPECT_EQ(raw(restored, "knob9"), 1.0f) << "the NaN ran as the default, and is saved so";
}

TEST(HostState, ParameterChangesReachTheBytesAfterTheTreeCatchesUp)
{
    CorvathAudioProcessor processor;
    set(processor, "knob6", 6.0f);

    letTreeCatchUp();

    const auto root = treeOf(stateOf(processor));
    // After the timer has run, the tree child holds the new value 6.
    EXPECT_EQ(static_cast<double>(childFor(root, "knob6").getProperty("value")), 6.0);
}

// The framework copies parameter changes into the tree only from a timer, up to half a second
// later; a host saving right after a change must still get it.
TEST(HostState, ChangesReachTheBytesAtOnce)
{
    const struct
    {
        const char* id;
        float value;
    } changes[] = {
        {"knob1", 37.5f}, {"knob2", -6.0f},         {"knob3", 12.0f},          {"knob4", 3.0f},
        {"knob5", 4.0f},  {"knob6", 6.0f},          {"knob7", 3.5f},           {"knob8", 2.0f},
        {"knob9", 1.5f},  {"AutoGain power", 1.0f}, {"sideChain power", 1.0f}, {"transX power", 1.0f},
        {"os", 2.0f}};

    CorvathAudioProcessor processor;
    for (const auto& change : changes)
        set(processor, change.id, change.value);

    // Saved with no letTreeCatchUp, so the tree's timer has not run.
    const auto atOnce = stateOf(processor);

    CorvathAudioProcessor restored;
    setState(restored, atOnce);
    for (const auto& change : changes)
        EXPECT_FLOAT_EQ(raw(restored, change.id), change.value) << change.id;

    // The very bytes that the tree gives once its timer has run.
    letTreeCatchUp();
    EXPECT_EQ(stateOf(processor), atOnce);
}

TEST(HostState, WritingReplacesWhatTheBlockHeld)
{
    CorvathAudioProcessor processor;
    const auto expected = stateOf(processor);

    // The block starts 10000 bytes long and filled with a non-zero pattern.
    juce::MemoryBlock block(10000, true);
    block.fillWith(0xab);
    processor.getStateInformation(block);

    // Equality means the write replaced both the size and the content instead of appending or
    // leaving leftover bytes.
    EXPECT_EQ(block, expected);
}
