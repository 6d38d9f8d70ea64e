// Each knob look draws the frame ceil(p * M) of its strip, unscaled at the slider's top-left
// corner, for the value that the slider takes from its parameter through an attachment, as in
// the editor.

#include "ComponentTestSupport.h"
#include "KnobFrame.h"
#include "KnobLooks.h"
#include "PluginProcessor.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using ComponentTest::render;
using ComponentTest::showsExactly;

/** The processor whose parameters the knobs of the running test are attached to. */
CorvathAudioProcessor* processor = nullptr;

void setParameter(const char* id, float value)
{
    auto* parameter = processor->parameterTree->getParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

/** A knob as the editor builds it: rotary, no text box, the look, and the parameter attached. */
template <typename Look>
struct Knob
{
    Knob(const char* parameterId, int width, int height)
    {
        slider.setLookAndFeel(&look);
        slider.setBounds(0, 0, width, height);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            *processor->parameterTree, parameterId, slider);
    }

    ~Knob()
    {
        attachment.reset();
        slider.setLookAndFeel(nullptr);
    }

    Look look;
    juce::Slider slider{juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox};
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

/** For each value: the knob at its design size shows exactly the expected frame of its strip,
    and that frame differs from its neighbours, so a frame off by one would be seen. */
template <typename Look>
void expectFrames(const char* parameterId, int frameSize, int lastFrame,
                  const std::vector<std::pair<float, int>>& valueToFrame)
{
    Knob<Look> knob(parameterId, frameSize, frameSize);
    const auto strip = knob.look.image.convertedToFormat(juce::Image::ARGB);

    ASSERT_TRUE(strip.isValid());
    ASSERT_EQ(frameSize, strip.getWidth());
    ASSERT_EQ((lastFrame + 1) * frameSize, strip.getHeight());

    const auto frameArea = [frameSize](int frame)
    { return juce::Rectangle<int>(0, frame * frameSize, frameSize, frameSize); };

    for (const auto& [value, frame] : valueToFrame)
    {
        SCOPED_TRACE(juce::String(parameterId) + " = " + juce::String(value));

        setParameter(parameterId, value);
        ASSERT_FLOAT_EQ(value, static_cast<float>(knob.slider.getValue()));

        EXPECT_TRUE(showsExactly(render(knob.slider), strip, frameArea(frame)));

        const int neighbour = frame > 0 ? frame - 1 : frame + 1;
        EXPECT_TRUE(ComponentTest::areasDiffer(strip, frameArea(frame), frameArea(neighbour)));
    }
}

class KnobLooks : public ::testing::Test
{
protected:
    void SetUp() override { processor = &owned; }
    void TearDown() override { processor = nullptr; }

    CorvathAudioProcessor owned;
};
} // namespace

TEST_F(KnobLooks, ContinuousKnobsShowFirstFrameOnlyAtStartAndLastAtEnd)
{
    // Start, the smallest step above it, the middle and the end of each range.
    expectFrames<CustomLookAndFeel>("knob1", 60, 128, {{0.0f, 0}, {0.0001f, 1}, {50.0f, 64}, {100.0f, 128}});
    expectFrames<CustomLookAndFeel3>("knob3", 117, 128, {{-10.0f, 0}, {-9.999f, 1}, {24.0f, 128}});
    expectFrames<CustomLookAndFeel9>("knob9", 60, 128, {{1.0f, 0}, {1.0001f, 1}, {2.0f, 128}});
}

TEST_F(KnobLooks, SkewedGainKnobsStepFramesByValueNotBySkewedPosition)
{
    // 0 dB is two thirds of the way from -48 to 24: ceil(128 * 2 / 3) = 86, although the
    // skewed drag position of 0 dB lies near the middle.
    expectFrames<CustomLookAndFeel2>("knob2", 60, 128, {{-48.0f, 0}, {-47.9f, 1}, {0.0f, 86}, {24.0f, 128}});
    expectFrames<CustomLookAndFeel7>("knob7", 117, 128, {{-48.0f, 0}, {-47.9f, 1}, {0.0f, 86}, {24.0f, 128}});
}

TEST_F(KnobLooks, SteppedKnobsShowOneFramePerStep)
{
    expectFrames<CustomLookAndFeel4>("knob4", 117, 3, {{1.0f, 0}, {2.0f, 1}, {3.0f, 2}, {4.0f, 3}});
    expectFrames<CustomLookAndFeel5>("knob5", 117, 5,
                                     {{1.0f, 0}, {2.0f, 1}, {3.0f, 2}, {4.0f, 3}, {5.0f, 4}, {6.0f, 5}});
    expectFrames<CustomLookAndFeel6>("knob6", 117, 5,
                                     {{1.0f, 0}, {2.0f, 1}, {3.0f, 2}, {4.0f, 3}, {5.0f, 4}, {6.0f, 5}});
    expectFrames<CustomLookAndFeel8>("knob8", 60, 4, {{1.0f, 0}, {2.0f, 1}, {3.0f, 2}, {4.0f, 3}, {5.0f, 4}});
}

TEST_F(KnobLooks, FrameIsDrawnAtItsOwnSizeWhateverTheSliderAreaAndAngles)
{
    setParameter("knob4", 3.0f);

    {
        Knob<CustomLookAndFeel4> larger("knob4", 150, 131);
        larger.slider.setRotaryParameters(0.3f, 2.0f, true);
        const auto strip = larger.look.image.convertedToFormat(juce::Image::ARGB);

        EXPECT_TRUE(showsExactly(render(larger.slider), strip, {0, 2 * 117, 117, 117}));
    }

    {
        Knob<CustomLookAndFeel4> smaller("knob4", 90, 100);
        const auto strip = smaller.look.image.convertedToFormat(juce::Image::ARGB);

        EXPECT_TRUE(showsExactly(render(smaller.slider), strip, {0, 2 * 117, 90, 100}));
    }
}

TEST_F(KnobLooks, LookWithoutPictureDrawsNothing)
{
    Knob<CustomLookAndFeel> knob("knob1", 60, 60);
    knob.look.image = juce::Image();
    setParameter("knob1", 40.0f);

    EXPECT_TRUE(ComponentTest::isTransparent(render(knob.slider), {0, 0, 60, 60}));
}

TEST(KnobFrameIndex, StaysInsideTheStripForValuesTheSliderNeverHolds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    EXPECT_EQ(0, KnobFrame::indexFor(-5.0, 0.0, 100.0, 128.0));
    EXPECT_EQ(128, KnobFrame::indexFor(250.0, 0.0, 100.0, 128.0));
    EXPECT_EQ(0, KnobFrame::indexFor(3.0, 3.0, 3.0, 5.0));
    EXPECT_EQ(0, KnobFrame::indexFor(nan, 1.0, 6.0, 5.0));
}
