// The knobs, switches and oversampling box bound to their parameters: what they show when the
// editor opens, how they follow the parameters, and what a user's action does to them. Also the
// needles' set-up.

#include "EditorTestSupport.h"
#include "FilmStripComponent.h"
#include "ImageButtons.h"
#include "KnobLooks.h"
#include "ParameterIds.h"
#include "PictureNames.h"
#include "PresetLookAndFeel.h"

#include <vector>

using namespace EditorTest;

namespace
{
/** Records the gestures that reach the host, by parameter index. */
struct GestureRecorder : juce::AudioProcessorListener
{
    // Value changes and whole-processor changes are ignored, so the list holds only gesture
    // brackets and one vector comparison checks both their order and their parameter index.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        // Kept as text such as "begin 2" so a failed comparison prints readable events.
        events.push_back("begin " + juce::String(index));
    }

    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back("end " + juce::String(index));
    }

    // Grows in call order; the tests clear it just before the action they examine.
    std::vector<juce::String> events;
};

template <typename Look>
bool hasLook(juce::Component* component)
{
    // getLookAndFeel gives the component's own look or the one it inherits, and the cast also
    // accepts classes derived from Look; a null component gives false rather than a crash.
    return component != nullptr && dynamic_cast<Look*>(&component->getLookAndFeel()) != nullptr;
}

// Builds a synthetic event at the component's centre in its own coordinates, with the component as
// both target and originator and the same time for the event and the mouse-down, so handlers
// called directly see an undragged press with the given click count.
juce::MouseEvent mouseEventOn(juce::Component& component, juce::ModifierKeys modifiers, int clicks)
{
    const juce::Point<float> centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre, modifiers,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                            &component, now, centre, now, clicks, false);
}

// One row per knob: its child name, its parameter, and a check for the look class it must carry,
// so one loop covers all nine.
struct KnobRow
{
    const char* name;
    const char* parameterId;
    bool (*hasItsLook)(juce::Component*);
};

// Each knob has its own numbered look class; the order here is also the order of the knob names.
const KnobRow knobRows[] = {
    {"Knob1", ParameterIds::wetDry, &hasLook<CustomLookAndFeel>},
    {"Knob2", ParameterIds::inputGain, &hasLook<CustomLookAndFeel2>},
    {"Knob3", ParameterIds::threshold, &hasLook<CustomLookAndFeel3>},
    {"Knob4", ParameterIds::ratio, &hasLook<CustomLookAndFeel4>},
    {"Knob5", ParameterIds::attack, &hasLook<CustomLookAndFeel5>},
    {"Knob6", ParameterIds::release, &hasLook<CustomLookAndFeel6>},
    {"Knob7", ParameterIds::makeupGain, &hasLook<CustomLookAndFeel7>},
    {"Knob8", ParameterIds::freq, &hasLook<CustomLookAndFeel8>},
    {"Knob9", ParameterIds::lift, &hasLook<CustomLookAndFeel9>},
};

struct SwitchRow
{
    const char* name;
    const char* parameterId;
};

// The three switches are all expected off in a freshly opened editor.
const SwitchRow switchRows[] = {
    {"AutoGain Button", ParameterIds::autoGain},
    {"sideChain Button", ParameterIds::sideChain},
    {"transX Button", ParameterIds::transX},
};
} // namespace

class EditorBindingTest : public EditorFixture
{
protected:
    // Finds the child by name and requires it to be a Slider; the expectation reports which name
    // was missing.
    juce::Slider& knob(juce::Component& editor, const char* name)
    {
        auto* slider = dynamic_cast<juce::Slider*>(childNamed(editor, name));
        EXPECT_NE(nullptr, slider) << name;
        return *slider;
    }

    juce::Button& button(juce::Component& editor, const char* name)
    {
        auto* b = dynamic_cast<juce::Button*>(childNamed(editor, name));
        EXPECT_NE(nullptr, b) << name;
        return *b;
    }

    /** Restores a state in which every parameter is at its default except those given. */
    void restoreStateWith(const std::vector<std::pair<const char*, float>>& values)
    {
        // The edits start from a copy of the current state, so parameters not listed keep whatever
        // values they hold now.
        auto tree = processor.parameterTree->copyState();

        // Each parameter child is found by its "id" property and given the raw value, for example
        // 5.0f for release rather than a 0 to 1 fraction.
        for (const auto& [id, value] : values)
            tree.getChildWithProperty("id", id).setProperty("value", value, nullptr);

        // The tree goes through setStateInformation, the same entry a host uses to restore a
        // session, rather than being set on the tree directly.
        juce::MemoryOutputStream bytes;
        tree.writeToStream(bytes);
        processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getDataSize()));
    }
};

TEST_F(EditorBindingTest, KnobsTakeTheirStyleLookAndParameter)
{
    // Values off their defaults are set before the editor opens, so the check below shows each
    // knob reads its parameter on creation.
    setParameter(ParameterIds::threshold, 7.5f);
    setParameter(ParameterIds::ratio, 3.0f);
    setParameter(ParameterIds::lift, 1.25f);

    auto editor = openEditor();

    for (const auto& row : knobRows)
    {
        SCOPED_TRACE(row.name);
        auto& slider = knob(*editor, row.name);
        // The knob's minimum, maximum and step must match the parameter's normalisable range
        // exactly.
        const auto& range = parameter(row.parameterId).getNormalisableRange();

        EXPECT_TRUE(row.hasItsLook(&slider));
        EXPECT_EQ(juce::Slider::RotaryVerticalDrag, slider.getSliderStyle());
        EXPECT_EQ(juce::Slider::NoTextBox, slider.getTextBoxPosition());
        EXPECT_DOUBLE_EQ(range.start, slider.getMinimum());
        EXPECT_DOUBLE_EQ(range.end, slider.getMaximum());
        EXPECT_DOUBLE_EQ(range.interval, slider.getInterval());
        EXPECT_FLOAT_EQ(raw(row.parameterId), static_cast<float>(slider.getValue()));
    }

    // The host's automation reaches the knob, and the knob's turn reaches the parameter.
    setParameter(ParameterIds::makeupGain, -12.0f);
    // Host automation reaches the knob; the tolerance allows for the raw value's round trip
    // through the normalised form.
    EXPECT_NEAR(-12.0, knob(*editor, "Knob7").getValue(), 1e-4);

    // Sent synchronously so the parameter is written before the check, without running the message
    // loop.
    knob(*editor, "Knob2").setValue(6.0, juce::sendNotificationSync);
    EXPECT_NEAR(6.0f, raw(ParameterIds::inputGain), 1e-4f);
}

TEST_F(EditorBindingTest, DoubleClickOrAltClickReturnsKnob3ToItsDefaultAsOneGesture)
{
    auto editor = openEditor();
    auto& threshold = knob(*editor, "Knob3");
    // The default is stored as a 0 to 1 fraction; convertFrom0to1 turns it into the raw -10.
    const float defaultValue = parameter(ParameterIds::threshold)
                                   .convertFrom0to1(parameter(ParameterIds::threshold).getDefaultValue());
    ASSERT_FLOAT_EQ(-10.0f, defaultValue);

    GestureRecorder recorder;
    processor.addListener(&recorder);

    // Starts on both sides of the default, so a reset that only moved one way would fail.
    for (const float start : {12.0f, 24.0f, -9.0f})
    {
        setParameter(ParameterIds::threshold, start);
        ASSERT_NEAR(start, threshold.getValue(), 1e-3);

        // Cleared here so only this double-click's gestures are compared.
        recorder.events.clear();
        // Called directly with a two-click event, so no real mouse or double-click timing is
        // involved.
        threshold.mouseDoubleClick(mouseEventOn(threshold, {}, 2));
        EXPECT_FLOAT_EQ(defaultValue, raw(ParameterIds::threshold)) << "from " << start;
        // Exactly one begin and one end for parameter index 2, with nothing between, so the host
        // sees the reset as one gesture.
        EXPECT_EQ(std::vector<juce::String>({"begin 2", "end 2"}), recorder.events);
    }

    // Moved off the default first so the alt-click has something to undo.
    setParameter(ParameterIds::threshold, 3.0f);
    const auto altClick = mouseEventOn(
        threshold,
        juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), 1);
    // A press with alt and the left button, then its release, must land on the same default as the
    // double-click.
    threshold.mouseDown(altClick);
    threshold.mouseUp(altClick);
    EXPECT_FLOAT_EQ(defaultValue, raw(ParameterIds::threshold));

    processor.removeListener(&recorder);
}

TEST_F(EditorBindingTest, SwitchesShowTheirParametersAndAClickTogglesOneAsAGesture)
{
    {
        auto editor = openEditor();

        for (const auto& row : switchRows)
            EXPECT_FALSE(button(*editor, row.name).getToggleState()) << row.name;
    }

    // A restored state with every switch on, then an editor opened on it.
    restoreStateWith(
        {{ParameterIds::autoGain, 1.0f}, {ParameterIds::sideChain, 1.0f}, {ParameterIds::transX, 1.0f}});

    // A new editor must read the restored values, not the ones the first editor showed.
    auto editor = openEditor();

    for (const auto& row : switchRows)
        EXPECT_TRUE(button(*editor, row.name).getToggleState()) << row.name;

    GestureRecorder recorder;
    processor.addListener(&recorder);

    auto& transX = button(*editor, "transX Button");
    // triggerClick delivers the click through the message queue, so its effect is checked only
    // after pump().
    transX.triggerClick();
    pump();

    EXPECT_FALSE(transX.getToggleState());
    EXPECT_EQ(0.0f, raw(ParameterIds::transX));
    // The other switches stay on, so the click changed only its own parameter.
    EXPECT_EQ(1.0f, raw(ParameterIds::autoGain));
    // Index 11 is the position the test expects transX to hold in the processor's parameter list.
    EXPECT_EQ(std::vector<juce::String>({"begin 11", "end 11"}), recorder.events);

    // The switch follows the parameter from the host as well.
    setParameter(ParameterIds::sideChain, 0.0f);
    // The switch follows a change that comes from the host side as well as from a click.
    EXPECT_FALSE(button(*editor, "sideChain Button").getToggleState());

    processor.removeListener(&recorder);
}

TEST_F(EditorBindingTest, OversamplingBoxListsTheChoicesAndFollowsOs)
{
    // The choice parameter's raw value is the choice index, so 2 picks the third entry.
    setParameter(ParameterIds::oversampling, 2.0f); // "4x"

    auto editor = openEditor();
    auto* box = oversamplingBoxOf(*editor);
    ASSERT_NE(nullptr, box);

    EXPECT_TRUE(hasLook<PresetLookAndFeel>(box));
    EXPECT_TRUE(hasLook<PresetLookAndFeel>(childOfType<PresetBox>(*editor)));

    // Item ids are one more than the choice index because ComboBox treats id 0 as no selection;
    // choice 0 "off" is id 1, choice 3 "8x" is id 4.
    ASSERT_EQ(4, box->getNumItems());
    const char* texts[] = {"off", "2x", "4x", "8x"};

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(juce::String(texts[i]), box->getItemText(i));
        EXPECT_EQ(i + 1, box->getItemId(i));
    }

    // Index 2 and text "4x" both come from the parameter value set before opening.
    EXPECT_EQ(2, box->getSelectedItemIndex());
    EXPECT_EQ(juce::String("4x"), box->getText());

    // A pick of "8x" in the box sets the fourth choice.
    box->setSelectedId(4, juce::sendNotificationSync);
    // Id 4 maps back to choice index 3, the raw parameter value.
    EXPECT_EQ(3.0f, raw(ParameterIds::oversampling));

    setParameter(ParameterIds::oversampling, 0.0f);
    // The box follows the parameter from the host, here back to choice 0, "off".
    EXPECT_EQ(juce::String("off"), box->getText());
}

TEST_F(EditorBindingTest, ReopenedEditorShowsValuesSetWhileItWasClosed)
{
    auto editor = openEditor();
    // With the editor destroyed, changes below cannot reach it through listeners; the new editor
    // must read them from the processor.
    editor.reset();

    setParameter(ParameterIds::wetDry, 40.0f);
    setParameter(ParameterIds::freq, 4.0f);
    // Because restoreStateWith copies the current state, the wetDry and freq values set just above
    // survive the restore.
    restoreStateWith(
        {{ParameterIds::release, 5.0f}, {ParameterIds::autoGain, 1.0f}, {ParameterIds::oversampling, 1.0f}});

    editor = openEditor();

    // Every knob, not only the changed ones, must match its parameter.
    for (const auto& row : knobRows)
        EXPECT_FLOAT_EQ(raw(row.parameterId), static_cast<float>(knob(*editor, row.name).getValue()))
            << row.name;

    EXPECT_FLOAT_EQ(5.0f, static_cast<float>(knob(*editor, "Knob6").getValue()));
    EXPECT_TRUE(button(*editor, "AutoGain Button").getToggleState());
    // Oversampling value 1 is choice index 1, shown as "2x".
    EXPECT_EQ(juce::String("2x"), oversamplingBoxOf(*editor)->getText());
}

TEST_F(EditorBindingTest, NeedlesShowTheNeedleStripAndRepaintFromTheirTimers)
{
    auto editor = openEditor();

    for (int i = 0; i < 2; ++i)
    {
        auto* needle = childOfType<FilmStripComponent>(*editor, i);
        ASSERT_NE(nullptr, needle);
        // Both needles use the same strip size and frame count as the frame test further down.
        EXPECT_EQ(juce::Rectangle<int>(130, 7280), needle->image.getBounds());
        EXPECT_EQ(129u, needle->numFrames);
        EXPECT_TRUE(needle->isTimerRunning());
        // A 33 ms timer repaints each needle about 30 times a second.
        EXPECT_EQ(33, needle->getTimerInterval());
    }

    // Buttons and switches carry their two-face pictures.
    const std::pair<const char*, juce::Rectangle<int>> faces[] = {
        {"Save Button", {52, 21}},        {"Delete Button", {52, 21}},   {"Previous Preset Button", {52, 21}},
        {"Next Preset Button", {52, 21}}, {"AutoGain Button", {74, 52}}, {"sideChain Button", {124, 31}},
        {"transX Button", {104, 28}},
    };

    for (const auto& [name, size] : faces)
    {
        juce::Image image;

        // If the child is neither button class, the image stays null with empty bounds and the
        // size check fails with the name.
        if (auto* push = dynamic_cast<RetroCircuitSimpleButton*>(childNamed(*editor, name)))
            image = push->image;
        else if (auto* toggle = dynamic_cast<Retrotogglebutton*>(childNamed(*editor, name)))
            image = toggle->image;

        EXPECT_EQ(size, image.getBounds()) << name;
    }
}

namespace
{
/** True when both pictures hold the same pixels. */
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // Null or differently sized pictures never count as the same, so a missing picture fails
    // rather than matching another missing one.
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return false;

    // Both are converted to ARGB so pictures held in different pixel formats still compare by
    // colour.
    const auto argbA = a.convertedToFormat(juce::Image::ARGB);
    const auto argbB = b.convertedToFormat(juce::Image::ARGB);
    const juce::Image::BitmapData dataA(argbA, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dataB(argbB, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (dataA.getPixelColour(x, y) != dataB.getPixelColour(x, y))
                return false;

    return true;
}

juce::Image compiledIn(const char* data, int size)
{
    // ImageCache decodes the embedded data and keeps the result, keyed on the data, for later
    // calls.
    return juce::ImageCache::getFromMemory(data, size);
}

/** The picture strip that a knob's look draws from. */
juce::Image stripOf(juce::Slider& knob)
{
    // Each numbered look is its own class with its own image member, so each is tried in turn; a
    // knob with none of them gets a null picture, which samePixels rejects.
    auto& look = knob.getLookAndFeel();

    if (auto* l = dynamic_cast<CustomLookAndFeel*>(&look))
        return l->image;
    if (auto* l = dynamic_cast<CustomLookAndFeel2*>(&look))
        return l->image;
    if (auto* l = dynamic_cast<CustomLookAndFeel3*>(&look))
        return l->image;
    if (auto* l = dynamic_cast<CustomLookAndFeel4*>(&look))
        return l->image;
    if (auto* l = dynamic_cast<CustomLookAndFeel5*>(&look))
        return l->image;
    if (auto* l = dynamic_cast<CustomLookAndFeel6*>(&look))
        return l->image;
    if (auto* l = dynamic_cast<CustomLookAndFeel7*>(&look))
        return l->image;
    if (auto* l = dynamic_cast<CustomLookAndFeel8*>(&look))
        return l->image;
    if (auto* l = dynamic_cast<CustomLookAndFeel9*>(&look))
        return l->image;

    return {};
}
} // namespace

TEST_F(EditorBindingTest, EveryControlShowsItsOwnPicture)
{
    using namespace BinaryData;
    // The editor is opened once; each control is then checked against the embedded picture it must
    // show.
    auto editor = openEditor();

    // Pictures of equal size (the four button faces, the 60-pixel knob strips, the 117-pixel
    // ones) could be swapped without any size changing, so the pixels are compared.
    const std::pair<const char*, juce::Image> controls[] = {
        {"Save Button", compiledIn(temp_binary_data_16, temp_binary_data_16Size)},
        {"Delete Button", compiledIn(temp_binary_data_12, temp_binary_data_12Size)},
        {"Previous Preset Button", compiledIn(temp_binary_data_14, temp_binary_data_14Size)},
        {"Next Preset Button", compiledIn(temp_binary_data_15, temp_binary_data_15Size)},
        {"AutoGain Button", compiledIn(temp_binary_data_2, temp_binary_data_2Size)},
        {"sideChain Button", compiledIn(temp_binary_data_8, temp_binary_data_8Size)},
        {"transX Button", compiledIn(temp_binary_data_13, temp_binary_data_13Size)},
        {"Knob1", compiledIn(temp_binary_data_7, temp_binary_data_7Size)},
        {"Knob2", compiledIn(temp_binary_data_3, temp_binary_data_3Size)},
        {"Knob3", compiledIn(temp_binary_data_10, temp_binary_data_10Size)},
        {"Knob4", compiledIn(temp_binary_data_9, temp_binary_data_9Size)},
        {"Knob5", compiledIn(temp_binary_data_0, temp_binary_data_0Size)},
        {"Knob6", compiledIn(temp_binary_data_11, temp_binary_data_11Size)},
        {"Knob7", compiledIn(temp_binary_data_6, temp_binary_data_6Size)},
        {"Knob8", compiledIn(temp_binary_data_1, temp_binary_data_1Size)},
        {"Knob9", compiledIn(temp_binary_data_4, temp_binary_data_4Size)},
    };

    // Each child's picture is taken from whichever of the three classes it is; any other class
    // leaves it null and the comparison fails.
    for (const auto& [name, expected] : controls)
    {
        juce::Image shown;
        auto* child = childNamed(*editor, name);

        if (auto* push = dynamic_cast<RetroCircuitSimpleButton*>(child))
            shown = push->image;
        else if (auto* toggle = dynamic_cast<Retrotogglebutton*>(child))
            shown = toggle->image;
        else if (auto* slider = dynamic_cast<juce::Slider*>(child))
            shown = stripOf(*slider);

        // A pixel comparison, so two same-sized pictures swapped between controls are caught.
        EXPECT_TRUE(samePixels(expected, shown)) << name;
    }

    // The test means something only if same-sized pictures differ.
    EXPECT_FALSE(samePixels(compiledIn(temp_binary_data_16, temp_binary_data_16Size),
                            compiledIn(temp_binary_data_12, temp_binary_data_12Size)));
    // The same check for two knob strips of equal size.
    EXPECT_FALSE(samePixels(compiledIn(temp_binary_data_7, temp_binary_data_7Size),
                            compiledIn(temp_binary_data_3, temp_binary_data_3Size)));
}

TEST_F(EditorBindingTest, NeedlesDrawTheFrameOfTheProcessorsNeedleValue)
{
    auto editor = openEditor();
    // The strip whose frames both needles are expected to draw.
    const auto needlePicture =
        compiledIn(BinaryData::temp_binary_data_20, BinaryData::temp_binary_data_20Size);

    // What a needle at this value must show: its frame of the 129 it maps onto, 56 rows each.
    const auto expectedFor = [&](float value)
    {
        // A cleared ARGB software image, so its pixels can be read back directly.
        juce::Image image(juce::Image::ARGB, 130, 56, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        // frameIndexFor picks one of the 129 frames for the value; that frame sits 56 rows per
        // frame down the strip.
        const int frame = FilmStripComponent::frameIndexFor(value, 129);
        // The last argument false copies the frame's own colours rather than filling its alpha
        // with the current colour.
        g.drawImage(needlePicture, 0, 0, 130, 56, 0, frame * 56, 130, 56, false);
        return image;
    };

    const auto drawn = [](juce::Component& needle)
    {
        // Same size as the needle, cleared, so both pictures compare pixel for pixel.
        juce::Image image(juce::Image::ARGB, needle.getWidth(), needle.getHeight(), true,
                          juce::SoftwareImageType());
        juce::Graphics g(image);
        // paintEntireComponent runs the needle's whole painting path off-screen; true draws it
        // regardless of its alpha level.
        needle.paintEntireComponent(g, true);
        return image;
    };

    // The two values must map to different frames, or the loop below would prove nothing.
    ASSERT_FALSE(samePixels(expectedFor(0.0f), expectedFor(0.75f)));

    for (const float value : {0.75f, 0.0f})
    {
        // The meter value is written on the processor directly; both needles must show its frame.
        processor.gainReductionMeter = value;

        for (int i = 0; i < 2; ++i)
        {
            auto* needle = childOfType<FilmStripComponent>(*editor, i);
            ASSERT_NE(nullptr, needle);
            // Local bounds are the design size, so the expected picture and the drawn one have
            // equal sizes.
            ASSERT_EQ(juce::Rectangle<int>(130, 56), needle->getLocalBounds());
            EXPECT_TRUE(samePixels(expectedFor(value), drawn(*needle))) << "needle " << i << " at " << value;
        }
    }
}
