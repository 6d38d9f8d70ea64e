#pragma once

#include "FilmStripComponent.h"
#include "ImageButtons.h"
#include "KnobLooks.h"
#include "PluginProcessor.h"
#include "PresetBox.h"
#include "PresetLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in's window: the background picture with nine knobs, two gain-reduction needles, the
    preset box and its Save, Delete, Previous and Next buttons, three switches and the
    oversampling box. Every child keeps fixed bounds in the 900 x 388 design space and is scaled
    as a whole by the window's width, so resizing never lays anything out anew; the last scale is
    kept in a settings file and the next window opens at it.

    Members are declared in the order in which they must be built: looks before the controls
    that use them, controls before their attachments, so that destruction in reverse takes every
    attachment down before its control and every control before its look. */
class CorvathAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit CorvathAudioProcessorEditor(CorvathAudioProcessor& processorToEdit);
    ~CorvathAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The preset buttons' click handlers. */
    void saveButtonClicked();
    void deleteButtonClicked();
    void previousButtonClicked();
    void nextButtonClicked();

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    /** Creates a knob with its name, style and look, and shows it. */
    std::unique_ptr<juce::Slider> makeKnob(const juce::String& name, juce::LookAndFeel& look);

    juce::Image backgroundImage;
    CorvathAudioProcessor& audioProcessor;

    PresetBox presetBox;

    CustomLookAndFeel knobLook1;
    CustomLookAndFeel2 knobLook2;
    CustomLookAndFeel3 knobLook3;
    CustomLookAndFeel4 knobLook4;
    CustomLookAndFeel5 knobLook5;
    CustomLookAndFeel6 knobLook6;
    CustomLookAndFeel7 knobLook7;
    CustomLookAndFeel8 knobLook8;
    CustomLookAndFeel9 knobLook9;
    PresetLookAndFeel presetLook;

    RetroCircuitSimpleButton saveButton{"Save Button"};
    RetroCircuitSimpleButton deleteButton{"Delete Button"};
    RetroCircuitSimpleButton previousButton{"Previous Preset Button"};
    RetroCircuitSimpleButton nextButton{"Next Preset Button"};
    Retrotogglebutton autoGainButton{"AutoGain Button"};
    Retrotogglebutton sideChainButton{"sideChain Button"};
    Retrotogglebutton transXButton{"transX Button"};
    juce::ComboBox oversamplingBox;

    std::unique_ptr<juce::Slider> slider1, slider2, slider3, slider4, slider5, slider6, slider7, slider8,
        slider9;

    std::unique_ptr<SliderAttachment> sliderAttachment1, sliderAttachment2, sliderAttachment3,
        sliderAttachment4, sliderAttachment5, sliderAttachment6, sliderAttachment7, sliderAttachment8,
        sliderAttachment9;
    std::unique_ptr<ButtonAttachment> autoGainAttachment, sideChainAttachment, transXAttachment;
    std::unique_ptr<ComboBoxAttachment> oversamplingAttachment;

    FilmStripComponent leftNeedle;
    FilmStripComponent rightNeedle;

    juce::ApplicationProperties appProperties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvathAudioProcessorEditor)
};
