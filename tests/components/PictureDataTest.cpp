// The compiled-in pictures are the files in resources/, byte for byte, every size constant that
// callers pass as a length is its file's length, and each picture decodes at the size that the
// pictures table gives it.

#include "ComponentTestSupport.h"
#include "PictureSizes.h"

namespace
{
// One row of the table below: the name the picture is fetched under, its compiled-in bytes and
// their count, and the file in resources/ that those bytes must equal.
struct CompiledPicture
{
    const char* name;
    const char* data;
    int size;
    const char* fileName;
};

/** The names under which the editor and the knob looks fetch the pictures, and their files. */
const CompiledPicture pictures[] = {
    {"temp_binary_data_22", BinaryData::temp_binary_data_22, BinaryData::temp_binary_data_22Size,
     "background.png"},
    {"temp_binary_data_7", BinaryData::temp_binary_data_7, BinaryData::temp_binary_data_7Size,
     "knob_mix.png"},
    {"temp_binary_data_3", BinaryData::temp_binary_data_3, BinaryData::temp_binary_data_3Size,
     "knob_input.png"},
    {"temp_binary_data_10", BinaryData::temp_binary_data_10, BinaryData::temp_binary_data_10Size,
     "knob_threshold.png"},
    {"temp_binary_data_9", BinaryData::temp_binary_data_9, BinaryData::temp_binary_data_9Size,
     "knob_ratio.png"},
    {"temp_binary_data_0", BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size,
     "knob_attack.png"},
    {"temp_binary_data_11", BinaryData::temp_binary_data_11, BinaryData::temp_binary_data_11Size,
     "knob_release.png"},
    {"temp_binary_data_6", BinaryData::temp_binary_data_6, BinaryData::temp_binary_data_6Size,
     "knob_makeup.png"},
    {"temp_binary_data_1", BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size,
     "knob_freq.png"},
    {"temp_binary_data_4", BinaryData::temp_binary_data_4, BinaryData::temp_binary_data_4Size,
     "knob_lift.png"},
    {"temp_binary_data_20", BinaryData::temp_binary_data_20, BinaryData::temp_binary_data_20Size,
     "needle.png"},
    {"temp_binary_data_16", BinaryData::temp_binary_data_16, BinaryData::temp_binary_data_16Size,
     "button_save.png"},
    {"temp_binary_data_12", BinaryData::temp_binary_data_12, BinaryData::temp_binary_data_12Size,
     "button_delete.png"},
    {"temp_binary_data_14", BinaryData::temp_binary_data_14, BinaryData::temp_binary_data_14Size,
     "button_previous.png"},
    {"temp_binary_data_15", BinaryData::temp_binary_data_15, BinaryData::temp_binary_data_15Size,
     "button_next.png"},
    {"temp_binary_data_2", BinaryData::temp_binary_data_2, BinaryData::temp_binary_data_2Size,
     "switch_autogain.png"},
    {"temp_binary_data_8", BinaryData::temp_binary_data_8, BinaryData::temp_binary_data_8Size,
     "switch_sidechain.png"},
    {"temp_binary_data_13", BinaryData::temp_binary_data_13, BinaryData::temp_binary_data_13Size,
     "switch_transx.png"},
};
} // namespace

TEST(CompiledPictures, EachNameHoldsItsFileWithItsLength)
{
    // The files are read from the folder named by TESSARYL_RESOURCES_DIR, and the compiled data is
    // compared against them.
    const juce::File resources(TESSARYL_RESOURCES_DIR);

    for (const auto& p : pictures)
    {
        // Every failure in this pass is labelled with the resource name, so a mismatch shows which
        // of the eighteen rows broke.
        SCOPED_TRACE(p.name);

        juce::MemoryBlock onDisk;
        // A file that cannot be read ends the whole test here and names the file, because the
        // checks below would otherwise compare against an empty block.
        ASSERT_TRUE(resources.getChildFile(p.fileName).loadFileAsData(onDisk)) << p.fileName;

        // The length is compared before the bytes. A wrong size constant would make a caller read
        // past the data or stop short of it.
        EXPECT_EQ(static_cast<size_t>(p.size), onDisk.getSize());
        // This comparison succeeds only when the file holds exactly these p.size bytes.
        EXPECT_TRUE(onDisk.matches(p.data, static_cast<size_t>(p.size)));
    }
}

TEST(CompiledPictures, EachPictureOfTheTableDecodesAtItsSize)
{
    for (const auto& p : PictureSizes::all)
    {
        SCOPED_TRACE(p.file);

        int size = 0;
        // The name is looked up at run time, and the byte count is written into size. An unknown
        // name gives null, so the assert stops the test before null is decoded.
        const char* data = BinaryData::getNamedResource(p.resourceName, size);
        ASSERT_NE(nullptr, data);

        const auto image = juce::ImageCache::getFromMemory(data, size);
        // An invalid image means the bytes do not decode as a picture.
        ASSERT_TRUE(image.isValid());
        // The decoded size must equal the table's width and height, so the table cannot drift from
        // the files.
        EXPECT_EQ(p.width, image.getWidth());
        EXPECT_EQ(p.height, image.getHeight());
    }
}
