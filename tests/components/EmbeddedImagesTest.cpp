#include "components/EmbeddedImages.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Every window of the process shares one decoded copy of each embedded image.
TEST (EmbeddedImages, DecodesOnceAndSharesThePixels)
{
    const auto first = getEmbeddedImage (BinaryData::VELT_BG_png, BinaryData::VELT_BG_pngSize);
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 1504);
    EXPECT_EQ (first.getHeight(), 1216);

    const auto again = getEmbeddedImage (BinaryData::VELT_BG_png, BinaryData::VELT_BG_pngSize);
    EXPECT_EQ (again.getPixelData(), first.getPixelData());

    const auto knob = getEmbeddedImage (BinaryData::VELT_Knob_Black_png, BinaryData::VELT_Knob_Black_pngSize);
    EXPECT_EQ (knob.getWidth(), 128);
    EXPECT_NE (knob.getPixelData(), first.getPixelData());
}

TEST (EmbeddedImages, DataThatIsNoImageGivesAnInvalidImage)
{
    const char notAnImage[] = "not an image at all";
    EXPECT_FALSE (getEmbeddedImage (notAnImage, (int) sizeof (notAnImage)).isValid());
    EXPECT_FALSE (getEmbeddedImage (nullptr, 100).isValid());
    EXPECT_FALSE (getEmbeddedImage (BinaryData::VELT_BG_png, 0).isValid());
}

// A host may build the editor on its own thread while holding the message manager's lock, and
// several instances may open their windows at once: every caller gets the one shared copy.
TEST (EmbeddedImagesThread, CallersOnSeveralThreadsShareOneCopy)
{
    std::vector<juce::Image> results (4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back ([&results, i]
                              { results[i] = getEmbeddedImage (BinaryData::VELT_Knob_Pink_png, BinaryData::VELT_Knob_Pink_pngSize); });
    for (auto& t : threads)
        t.join();

    for (const auto& image : results)
    {
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getPixelData(), results[0].getPixelData());
    }
}

// The first window asks for its three backgrounds at once; they are decoded on several threads.
// Each comes back in the place it was asked for, as the one shared copy, beside images decoded
// earlier and data that is no image; two windows opening at once on different threads get the
// same copies.
TEST (EmbeddedImagesThread, SeveralAtOnceComeBackInOrderAsTheSharedCopies)
{
    const char notAnImage[] = "not an image at all";
    const auto knob = getEmbeddedImage (BinaryData::VELT_Knob_Red_png, BinaryData::VELT_Knob_Red_pngSize);
    const std::initializer_list<EmbeddedImageData> wanted {
        { BinaryData::VELT_BG_png, BinaryData::VELT_BG_pngSize },
        { BinaryData::VELT_Knob_Red_png, BinaryData::VELT_Knob_Red_pngSize },
        { notAnImage, (int) sizeof (notAnImage) },
        { BinaryData::VELT_BG_VELTTER_png, BinaryData::VELT_BG_VELTTER_pngSize },
        { BinaryData::VELT_BG_CLEAN_png, BinaryData::VELT_BG_CLEAN_pngSize },
    };

    std::vector<juce::Image> fromOtherThread;
    std::thread other ([&] { fromOtherThread = getEmbeddedImages (wanted); });
    const auto images = getEmbeddedImages (wanted);
    other.join();

    ASSERT_EQ (images.size(), wanted.size());
    ASSERT_EQ (fromOtherThread.size(), wanted.size());
    EXPECT_FALSE (images[2].isValid());
    EXPECT_FALSE (fromOtherThread[2].isValid());
    EXPECT_EQ (images[1].getPixelData(), knob.getPixelData());
    EXPECT_NE (images[0].getPixelData(), images[3].getPixelData());
    EXPECT_NE (images[3].getPixelData(), images[4].getPixelData());

    size_t i = 0;
    for (const auto& source : wanted)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (images[i].getPixelData(), getEmbeddedImage (source.data, source.size).getPixelData());
        EXPECT_EQ (fromOtherThread[i].getPixelData(), images[i].getPixelData());
        if (i != 1 && i != 2)
        {
            EXPECT_EQ (images[i].getWidth(), 1504);
            EXPECT_EQ (images[i].getHeight(), 1216);
        }
        ++i;
    }
}
