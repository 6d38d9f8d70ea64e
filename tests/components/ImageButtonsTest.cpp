// The push button shows its down face only while held, scaled into its left half; the switch
// shows its on face only while on, at the face's own size at its top-left corner.

#include "ComponentTestSupport.h"
#include "ImageButtons.h"

namespace
{
using ComponentTest::render;
using ComponentTest::showsExactly;

// The bytes and length of one compiled-in picture, as ComponentTest::picture takes them.
struct Picture
{
    const char* data;
    int size;
};

// The save, delete, previous and next button pictures; each must pass the same face checks.
const Picture pushButtonPictures[] = {
    {BinaryData::temp_binary_data_16, BinaryData::temp_binary_data_16Size},
    {BinaryData::temp_binary_data_12, BinaryData::temp_binary_data_12Size},
    {BinaryData::temp_binary_data_14, BinaryData::temp_binary_data_14Size},
    {BinaryData::temp_binary_data_15, BinaryData::temp_binary_data_15Size},
};
} // namespace

TEST(RetroCircuitSimpleButton, HeldDownShowsRightFaceOtherwiseLeftInLeftHalf)
{
    for (const auto& p : pushButtonPictures)
    {
        // Constructed inside the loop, so every picture starts from a fresh button in its normal,
        // untoggled state.
        RetroCircuitSimpleButton button("Save Button");
        button.image = ComponentTest::picture(p.data, p.size);
        button.setBounds(0, 0, 52, 21);

        // At 52 columns the left half is 26 wide, the face's own width, so the face is drawn
        // unscaled and its pixels can be compared exactly.
        const juce::Rectangle<int> upFace(0, 0, 26, 21), downFace(26, 0, 26, 21);
        // If the two faces were alike, the down-state check below could not tell them apart.
        ASSERT_TRUE(ComponentTest::areasDiffer(button.image, upFace, downFace));

        EXPECT_TRUE(showsExactly(render(button), button.image, upFace));

        button.setState(juce::Button::buttonOver);
        EXPECT_TRUE(showsExactly(render(button), button.image, upFace)) << "hovering changes nothing";

        button.setState(juce::Button::buttonDown);
        EXPECT_TRUE(showsExactly(render(button), button.image, downFace));

        button.setState(juce::Button::buttonNormal);
        // Back to normal first, so that only the toggle state differs from the first check.
        button.setToggleState(true, juce::dontSendNotification);
        EXPECT_TRUE(showsExactly(render(button), button.image, upFace)) << "the toggle state plays no part";
    }
}

TEST(RetroCircuitSimpleButton, OddWidthDrawsFaceScaledIntoTheRoundedDownHalf)
{
    RetroCircuitSimpleButton button("Next Preset Button");
    button.image =
        ComponentTest::picture(BinaryData::temp_binary_data_15, BinaryData::temp_binary_data_15Size);
    // 51 / 2 rounds down to 25, so the face must be squeezed by one column.
    button.setBounds(0, 0, 51, 21);

    // The up face squeezed from 26 into 25 columns, drawn from a copy cut out of the picture.
    auto expected = ComponentTest::blankImage(51, 21);
    {
        juce::Graphics g(expected);
        // Scales the 26 source columns into 25 destination columns, as the button's own draw is
        // expected to.
        g.drawImage(button.image.getClippedImage({0, 0, 26, 21}).createCopy(), 0, 0, 25, 21, 0, 0, 26, 21);
    }

    const auto drawn = render(button);
    EXPECT_TRUE(showsExactly(drawn, expected, expected.getBounds()));
    // Column 24, the last of the half, is still painted, so the face fills the whole half.
    EXPECT_FALSE(ComponentTest::isTransparent(drawn, {24, 0, 1, 21}));
    // The right 26 columns, 51 - 25, stay empty.
    EXPECT_TRUE(ComponentTest::isTransparent(drawn, {25, 0, 26, 21}));
}

TEST(Retrotogglebutton, ToggleStateAloneChoosesFaceDrawnAtItsOwnSize)
{
    const struct
    {
        const char* name;
        Picture picture;
        int width, height;
    } switches[] = {
        // AutoGain leaves its right 37 columns empty, sideChain is filled, transX leaves its
        // bottom 30 rows empty.
        {"AutoGain Button", {BinaryData::temp_binary_data_2, BinaryData::temp_binary_data_2Size}, 74, 52},
        {"sideChain Button", {BinaryData::temp_binary_data_8, BinaryData::temp_binary_data_8Size}, 62, 31},
        {"transX Button", {BinaryData::temp_binary_data_13, BinaryData::temp_binary_data_13Size}, 52, 58},
    };

    for (const auto& s : switches)
    {
        SCOPED_TRACE(s.name);

        Retrotogglebutton button(s.name);
        button.image = ComponentTest::picture(s.picture.data, s.picture.size);
        button.setBounds(0, 0, s.width, s.height);

        // Each switch picture holds two faces side by side, so a face is half the picture's width.
        const int half = button.image.getWidth() / 2;
        const juce::Rectangle<int> offFace(0, 0, half, button.image.getHeight());
        const auto onFace = offFace.withX(half);
        ASSERT_TRUE(ComponentTest::areasDiffer(button.image, offFace, onFace));

        EXPECT_TRUE(showsExactly(render(button), button.image, offFace));

        // Held down but still off, so the off face stays.
        button.setState(juce::Button::buttonDown);
        EXPECT_TRUE(showsExactly(render(button), button.image, offFace)) << "pressing shows no other face";

        button.setToggleState(true, juce::dontSendNotification);
        EXPECT_TRUE(showsExactly(render(button), button.image, onFace));

        // Released while on, the on face stays: only the toggle state decides.
        button.setState(juce::Button::buttonNormal);
        EXPECT_TRUE(showsExactly(render(button), button.image, onFace));
    }
}

TEST(Retrotogglebutton, ClickFlipsFaceOnceToggleStateChanges)
{
    Retrotogglebutton button("transX Button");
    button.image =
        ComponentTest::picture(BinaryData::temp_binary_data_13, BinaryData::temp_binary_data_13Size);
    button.setBounds(0, 0, 52, 58);

    // The click is delivered through the message queue, so the loop has to run before the toggle
    // state changes.
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    ASSERT_TRUE(button.getToggleState());
    // Only the on face's top 28 rows are expected: the 30 empty rows below them, 58 - 28, must
    // compare as transparent.
    EXPECT_TRUE(showsExactly(render(button), button.image, {52, 0, 52, 28}));
}

TEST(ImageButtons, WithoutPictureNothingIsDrawn)
{
    RetroCircuitSimpleButton push("Save Button");
    push.setBounds(0, 0, 52, 21);
    // Pressed and, below, switched on: neither state makes a null image draw anything.
    push.setState(juce::Button::buttonDown);

    Retrotogglebutton toggle("AutoGain Button");
    toggle.setBounds(0, 0, 74, 52);
    toggle.setToggleState(true, juce::dontSendNotification);

    EXPECT_TRUE(ComponentTest::isTransparent(render(push), push.getLocalBounds()));
    EXPECT_TRUE(ComponentTest::isTransparent(render(toggle), toggle.getLocalBounds()));
}
