/*
 * Builds the plug-in window from the processor's state and keeps it in step with that state. The
 * constructor creates and styles nine knobs, two needle meters, the preset box with four push
 * buttons, three switches and the oversampling box. It then binds each control to its parameter in
 * the processor's tree and opens the window at the stored scale. resized places every child at
 * fixed design bounds and scales it by width over design width, storing that scale for the next
 * window. The push buttons call the four click handlers, which act on the preset box's manager and
 * selection and then refresh its menu.
 */
#include "PluginEditor.h"

#include "EditorLayout.h"
#include "ParameterIds.h"
#include "PictureNames.h"
#include "WindowScaleSettings.h"

#include <utility>

namespace
{
// Decodes embedded picture data through the image cache, so later calls with the same data get the
// cached image instead of decoding it again.
juce::Image picture(const char* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}
} // namespace

CorvathAudioProcessorEditor::CorvathAudioProcessorEditor(CorvathAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor(processorToEdit), audioProcessor(processorToEdit),
      presetBox(*processorToEdit.presetManager), leftNeedle(processorToEdit.gainReductionMeter, 1.0f),
      rightNeedle(processorToEdit.gainReductionMeter, 1.0f)
{
    using namespace BinaryData;

    // Knob n is attached to the nth parameter in the attachment list below, so the order here
    // decides which look each parameter's knob gets.
    slider1 = makeKnob("Knob1", knobLook1);
    slider2 = makeKnob("Knob2", knobLook2);
    slider3 = makeKnob("Knob3", knobLook3);
    slider4 = makeKnob("Knob4", knobLook4);
    slider5 = makeKnob("Knob5", knobLook5);
    slider6 = makeKnob("Knob6", knobLook6);
    slider7 = makeKnob("Knob7", knobLook7);
    slider8 = makeKnob("Knob8", knobLook8);
    slider9 = makeKnob("Knob9", knobLook9);

    // The needle strip holds 130 frames, but the needle position maps onto 129 of them.
    for (auto* needle : {&leftNeedle, &rightNeedle})
    {
        needle->image = picture(temp_binary_data_20, temp_binary_data_20Size);
        needle->numFrames = 129;
        needle->startTimer(33);
        addAndMakeVisible(*needle);
    }

    addAndMakeVisible(presetBox);
    presetBox.setLookAndFeel(&presetLook);

    // Ties each push button to its picture and its click handler, so that one loop below sets up
    // all four.
    struct PushButton
    {
        RetroCircuitSimpleButton& button;
        juce::Image image;
        void (CorvathAudioProcessorEditor::*handler)();
    };

    const PushButton pushButtons[] = {
        {saveButton, picture(temp_binary_data_16, temp_binary_data_16Size),
         &CorvathAudioProcessorEditor::saveButtonClicked},
        {deleteButton, picture(temp_binary_data_12, temp_binary_data_12Size),
         &CorvathAudioProcessorEditor::deleteButtonClicked},
        {previousButton, picture(temp_binary_data_14, temp_binary_data_14Size),
         &CorvathAudioProcessorEditor::previousButtonClicked},
        {nextButton, picture(temp_binary_data_15, temp_binary_data_15Size),
         &CorvathAudioProcessorEditor::nextButtonClicked},
    };

    for (const auto& [button, image, handler] : pushButtons)
    {
        button.image = image;
        // A structured binding cannot be captured by a lambda in C++17, so the handler pointer is
        // copied into an init-capture. Capturing this holds because the buttons are members and
        // are destroyed with the editor.
        button.onClick = [this, handler = handler] { (this->*handler)(); };
        addAndMakeVisible(button);
    }

    const std::pair<Retrotogglebutton*, juce::Image> switches[] = {
        {&autoGainButton, picture(temp_binary_data_2, temp_binary_data_2Size)},
        {&sideChainButton, picture(temp_binary_data_8, temp_binary_data_8Size)},
        {&transXButton, picture(temp_binary_data_13, temp_binary_data_13Size)},
    };

    for (const auto& [button, image] : switches)
    {
        button->image = image;
        addAndMakeVisible(*button);
    }

    // Item ids start at 1 because a combo box reads id 0 as no selection; the attachment below
    // picks the item from the parameter's choice index.
    oversamplingBox.addItemList(audioProcessor.oversamplingChoices, 1);
    addAndMakeVisible(oversamplingBox);
    oversamplingBox.setLookAndFeel(&presetLook);

    // Each attachment sets its control from the parameter as soon as it exists, so it comes
    // after the control's style, look and items.
    auto& tree = *audioProcessor.parameterTree;
    sliderAttachment1 = std::make_unique<SliderAttachment>(tree, ParameterIds::wetDry, *slider1);
    sliderAttachment2 = std::make_unique<SliderAttachment>(tree, ParameterIds::inputGain, *slider2);
    sliderAttachment3 = std::make_unique<SliderAttachment>(tree, ParameterIds::threshold, *slider3);
    sliderAttachment4 = std::make_unique<SliderAttachment>(tree, ParameterIds::ratio, *slider4);
    sliderAttachment5 = std::make_unique<SliderAttachment>(tree, ParameterIds::attack, *slider5);
    sliderAttachment6 = std::make_unique<SliderAttachment>(tree, ParameterIds::release, *slider6);
    sliderAttachment7 = std::make_unique<SliderAttachment>(tree, ParameterIds::makeupGain, *slider7);
    sliderAttachment8 = std::make_unique<SliderAttachment>(tree, ParameterIds::freq, *slider8);
    sliderAttachment9 = std::make_unique<SliderAttachment>(tree, ParameterIds::lift, *slider9);
    autoGainAttachment = std::make_unique<ButtonAttachment>(tree, ParameterIds::autoGain, autoGainButton);
    sideChainAttachment = std::make_unique<ButtonAttachment>(tree, ParameterIds::sideChain, sideChainButton);
    transXAttachment = std::make_unique<ButtonAttachment>(tree, ParameterIds::transX, transXButton);
    oversamplingAttachment =
        std::make_unique<ComboBoxAttachment>(tree, ParameterIds::oversampling, oversamplingBox);

    // The storage options must be set before the settings file is read below; otherwise there is
    // no file to read the scale from.
    appProperties.setStorageParameters(WindowScaleSettings::storageOptions());

    using WindowScaleSettings::designHeight;
    using WindowScaleSettings::designWidth;
    using WindowScaleSettings::maximumScale;
    using WindowScaleSettings::minimumScale;

    // The constrainer keeps the design's width-to-height ratio and limits both sides to the scale
    // range. Any drag therefore leaves width over design width between minimumScale and
    // maximumScale, the same range that initialSize clamps a stored ratio to.
    auto* sizeRules = getConstrainer();
    sizeRules->setFixedAspectRatio(static_cast<double>(designWidth) / designHeight);
    sizeRules->setSizeLimits(
        juce::roundToInt(designWidth * minimumScale), juce::roundToInt(designHeight * minimumScale),
        juce::roundToInt(designWidth * maximumScale), juce::roundToInt(designHeight * maximumScale));

    const auto size = WindowScaleSettings::initialSize(WindowScaleSettings::readSizeRatio(appProperties));

    // setSize comes last, once every child exists, because it calls resized, which lays out all
    // children and writes the scale back to the settings.
    setResizable(true, true);
    setSize(size.x, size.y);
}

CorvathAudioProcessorEditor::~CorvathAudioProcessorEditor()
{
    // The looks are members too: no component may still refer to one when it goes.
    for (auto* knob : {slider1.get(), slider2.get(), slider3.get(), slider4.get(), slider5.get(),
                       slider6.get(), slider7.get(), slider8.get(), slider9.get()})
        knob->setLookAndFeel(nullptr);

    presetBox.setLookAndFeel(nullptr);
}

std::unique_ptr<juce::Slider> CorvathAudioProcessorEditor::makeKnob(const juce::String& name,
                                                                    juce::LookAndFeel& look)
{
    // Every step here runs before the knob's attachment exists; with NoTextBox the knob shows only
    // its drawn look.
    auto knob = std::make_unique<juce::Slider>(name);
    addAndMakeVisible(*knob);
    knob->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    knob->setLookAndFeel(&look);
    return knob;
}

//==============================================================================
void CorvathAudioProcessorEditor::paint(juce::Graphics& g)
{
    using WindowScaleSettings::designHeight;
    using WindowScaleSettings::designWidth;

    // This fill shows only where the stretched background picture has transparent pixels.
    g.fillAll(juce::Colour(0xff323e44));
    g.setColour(juce::Colours::black);

    // Holding the handle keeps the decoded background in the image cache between paints.
    backgroundImage = picture(BinaryData::temp_binary_data_22, BinaryData::temp_binary_data_22Size);
    // The source rectangle is the whole design-size picture and the destination is the whole
    // window, so the picture stretches by the same scale that resized gives the children.
    g.drawImage(backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, designWidth, designHeight, false);
}

void CorvathAudioProcessorEditor::resized()
{
    // A window one and a half times the design width gives a scale of 1.5. Height needs no factor
    // of its own because the constrainer fixes the aspect ratio.
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(WindowScaleSettings::designWidth);

    WindowScaleSettings::storeSizeRatio(appProperties, scale);

    // Each child's design bounds, from the table in layout.txt.
    const std::pair<juce::Component*, EditorLayout::Bounds> layout[] = {
        {slider1.get(), EditorLayout::slider1},          {slider2.get(), EditorLayout::slider2},
        {slider3.get(), EditorLayout::slider3},          {slider4.get(), EditorLayout::slider4},
        {slider5.get(), EditorLayout::slider5},          {slider6.get(), EditorLayout::slider6},
        {slider7.get(), EditorLayout::slider7},          {slider8.get(), EditorLayout::slider8},
        {slider9.get(), EditorLayout::slider9},          {&presetBox, EditorLayout::presetBox},
        {&saveButton, EditorLayout::saveButton},         {&deleteButton, EditorLayout::deleteButton},
        {&previousButton, EditorLayout::previousButton}, {&nextButton, EditorLayout::nextButton},
        {&autoGainButton, EditorLayout::autoGainButton}, {&sideChainButton, EditorLayout::sideChainButton},
        {&transXButton, EditorLayout::transXButton},     {&leftNeedle, EditorLayout::leftNeedle},
        {&rightNeedle, EditorLayout::rightNeedle},       {&oversamplingBox, EditorLayout::oversamplingBox},
    };

    for (const auto& [child, bounds] : layout)
    {
        child->setBounds(bounds.x, bounds.y, bounds.width, bounds.height);
        // Bounds stay in design units and the scale transform maps them into the window, moving
        // position and size together: a child at x 100 with width 40 lands at x 150 with width 60
        // at scale 1.5.
        child->setTransform(juce::AffineTransform::scale(scale));
    }
}

//==============================================================================
void CorvathAudioProcessorEditor::saveButtonClicked()
{
    presetBox.presetManager.savePresetInternal(&presetBox, juce::File());

    // Also after a cancelled dialog: the refresh shows the current preset again.
    presetBox.refreshMenu();
}

void CorvathAudioProcessorEditor::deleteButtonClicked()
{
    // The file is looked up by the box's selected position, and the existence check below ends the
    // click when no preset file is there.
    const auto file = presetBox.presetManager.presetFiles[presetBox.getSelectedItemIndex()];

    if (!file.existsAsFile())
        return;

    file.deleteFile();

    // A host may have replaced the tree since the box last bound its Values; the two writes
    // belong to the tree in force.
    presetBox.updateValueRefs();
    // Clearing the modified flag and the current preset name before the refresh leaves no preset
    // chosen. The synchronous id 0 then clears the box's selection before this handler returns.
    presetBox.presetModifiedValue = false;
    presetBox.currentPresetValue = juce::String();

    presetBox.refreshMenu();
    presetBox.setSelectedId(0, juce::sendNotificationSync);
}

void CorvathAudioProcessorEditor::previousButtonClicked()
{
    // A selection of 0, or none (-1), wraps to the end: with five items, index becomes 5 and item
    // 4 is chosen.
    int index = presetBox.getSelectedItemIndex();

    if (index <= 0)
        index = presetBox.getNumItems();

    // An empty menu has no item before index 0: its id reads as 0, which selects nothing.
    presetBox.setSelectedId(presetBox.getItemId(index - 1), juce::sendNotificationAsync);
}

void CorvathAudioProcessorEditor::nextButtonClicked()
{
    const int numItems = presetBox.getNumItems();

    if (numItems == 0)
        return;

    // With five items, index 4 gives 0 and wraps to the first item; no selection (-1) also gives
    // 0, so Next from an empty selection picks the first item.
    const int index = (presetBox.getSelectedItemIndex() + 1) % numItems;
    presetBox.setSelectedId(presetBox.getItemId(index), juce::sendNotificationAsync);
}
