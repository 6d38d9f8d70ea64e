// The compiled-in pictures are the files in resources/, byte for byte, and every size constant
// that callers pass as a length is its file's length.

#include "ComponentTestSupport.h"

namespace
{
struct CompiledPicture
{
    const char* name;
    const char* data;
    int size;
    const char* fileName;
    int width;
    int height;
};

const CompiledPicture pictures[] = {
    {"temp_binary_data_22", BinaryData::temp_binary_data_22, BinaryData::temp_binary_data_22Size,
     "background.png", 900, 388},
    {"temp_binary_data_7", BinaryData::temp_binary_data_7, BinaryData::temp_binary_data_7Size, "knob_mix.png",
     60, 7740},
    {"temp_binary_data_3", BinaryData::temp_binary_data_3, BinaryData::temp_binary_data_3Size,
     "knob_input.png", 60, 7740},
    {"temp_binary_data_10", BinaryData::temp_binary_data_10, BinaryData::temp_binary_data_10Size,
     "knob_threshold.png", 117, 15093},
    {"temp_binary_data_9", BinaryData::temp_binary_data_9, BinaryData::temp_binary_data_9Size,
     "knob_ratio.png", 117, 468},
    {"temp_binary_data_0", BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size,
     "knob_attack.png", 117, 702},
    {"temp_binary_data_11", BinaryData::temp_binary_data_11, BinaryData::temp_binary_data_11Size,
     "knob_release.png", 117, 702},
    {"temp_binary_data_6", BinaryData::temp_binary_data_6, BinaryData::temp_binary_data_6Size,
     "knob_makeup.png", 117, 15093},
    {"temp_binary_data_1", BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size,
     "knob_freq.png", 60, 300},
    {"temp_binary_data_4", BinaryData::temp_binary_data_4, BinaryData::temp_binary_data_4Size,
     "knob_lift.png", 60, 7740},
    {"temp_binary_data_20", BinaryData::temp_binary_data_20, BinaryData::temp_binary_data_20Size,
     "needle.png", 130, 7280},
    {"temp_binary_data_16", BinaryData::temp_binary_data_16, BinaryData::temp_binary_data_16Size,
     "button_save.png", 52, 21},
    {"temp_binary_data_12", BinaryData::temp_binary_data_12, BinaryData::temp_binary_data_12Size,
     "button_delete.png", 52, 21},
    {"temp_binary_data_14", BinaryData::temp_binary_data_14, BinaryData::temp_binary_data_14Size,
     "button_previous.png", 52, 21},
    {"temp_binary_data_15", BinaryData::temp_binary_data_15, BinaryData::temp_binary_data_15Size,
     "button_next.png", 52, 21},
    {"temp_binary_data_2", BinaryData::temp_binary_data_2, BinaryData::temp_binary_data_2Size,
     "switch_autogain.png", 74, 52},
    {"temp_binary_data_8", BinaryData::temp_binary_data_8, BinaryData::temp_binary_data_8Size,
     "switch_sidechain.png", 124, 31},
    {"temp_binary_data_13", BinaryData::temp_binary_data_13, BinaryData::temp_binary_data_13Size,
     "switch_transx.png", 104, 28},
};
} // namespace

TEST(CompiledPictures, EachNameHoldsItsFileWithItsLengthAndDecodesAtItsSize)
{
    const juce::File resources(TESSARYL_RESOURCES_DIR);

    for (const auto& p : pictures)
    {
        SCOPED_TRACE(p.name);

        juce::MemoryBlock onDisk;
        ASSERT_TRUE(resources.getChildFile(p.fileName).loadFileAsData(onDisk)) << p.fileName;

        EXPECT_EQ(static_cast<size_t>(p.size), onDisk.getSize());
        EXPECT_TRUE(onDisk.matches(p.data, static_cast<size_t>(p.size)));

        const auto image = juce::ImageCache::getFromMemory(p.data, p.size);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(p.width, image.getWidth());
        EXPECT_EQ(p.height, image.getHeight());
    }
}
