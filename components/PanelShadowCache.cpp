/*
 * Renders blurred rounded-rectangle shadow images and keeps them in a process-wide map keyed by
 * size, corner, blur radius and colour. Equal shadows are therefore drawn and blurred only once.
 * Lookups must come from the message thread, and entries are never removed.
 */
#include "components/PanelShadowCache.h"

#include "components/StackBlur.h"

#include <map>
#include <tuple>

bool ShadowCacheKey::operator< (const ShadowCacheKey& other) const noexcept
{
    // Lexicographic comparison over all five fields, as std::map needs a strict weak order.
    return std::tie (width, height, cornerHundredths, blurRadius, argb)
         < std::tie (other.width, other.height, other.cornerHundredths, other.blurRadius, other.argb);
}

namespace
{
using ShadowCache = std::map<ShadowCacheKey, juce::Image>;

ShadowCache& shadowCache()
{
    // JUCE's debug leak checks are function-local statics that run at exit, in reverse order of
    // their creation. Creating one image first makes the image counters older than the cache, so
    // they are checked only after the cache has released its images.
    static ShadowCache cache = []
    {
        const juce::Image first (juce::Image::ARGB, 1, 1, true, juce::NativeImageType());
        juce::ignoreUnused (first);
        return ShadowCache {};
    }();

    return cache;
}
} // namespace

int shadowImagePadding (int blurRadius) noexcept
{
    // The image gets this margin on every side so the blur has room. A blur of 10 gives 26 px, so
    // a 100x50 panel becomes a 152x102 image.
    return juce::jmax (2 * blurRadius + 6, 6);
}

const juce::Image& getCachedShadowImage (int width, int height, float cornerRadius,
                                         juce::Colour colour, int blurRadius)
{
    JUCE_ASSERT_MESSAGE_THREAD

    ShadowCacheKey key;
    key.width = juce::jmax (width, 1);
    key.height = juce::jmax (height, 1);
    // Radii within 0.005 of each other share one entry, which is drawn with the radius of the
    // first request.
    key.cornerHundredths = juce::roundToInt (cornerRadius * 100.0f);
    // The blur radius is raised to 2, so requests with 0 or 1 still get a blurred image.
    key.blurRadius = juce::jmax (blurRadius, 2);
    key.argb = (int) colour.getARGB();

    auto& cache = shadowCache();

    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    auto image = renderShadowImage (key.width, key.height, cornerRadius, colour, key.blurRadius);
    // std::map keeps element references valid across later inserts, so the returned reference
    // stays usable.
    return cache.emplace (key, std::move (image)).first->second;
}

juce::Image renderShadowImage (int width, int height, float cornerRadius,
                               juce::Colour colour, int blurRadius)
{
    const int pad = shadowImagePadding (blurRadius);
    width = juce::jmax (width, 1);
    height = juce::jmax (height, 1);

    juce::Image image (juce::Image::ARGB, width + 2 * pad, height + 2 * pad, true, juce::NativeImageType());

    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) pad, (float) pad, (float) width, (float) height, cornerRadius);
    }

    if (image.isValid() && image.getWidth() > 0 && image.getHeight() > 0 && blurRadius > 0)
    {
        // The blur radius is kept to 2..254. The blur is picked by the image's pixel format, and
        // an unknown format is left unblurred.
        const int radius = juce::jlimit (2, 254, blurRadius);

        switch (image.getFormat())
        {
            case juce::Image::RGB:           stackBlurRGB (image, radius); break;
            case juce::Image::ARGB:          stackBlurARGB (image, radius); break;
            case juce::Image::SingleChannel: stackBlurSingleChannel (image, radius); break;
            case juce::Image::UnknownFormat:
            default:                         break;
        }
    }

    return image;
}

std::size_t getShadowCacheSize()
{
    // The number of distinct shadows rendered so far.
    return shadowCache().size();
}
