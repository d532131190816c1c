#include "components/EmbeddedImages.h"

#include <juce_events/juce_events.h>

#include <future>
#include <map>
#include <system_error>
#include <thread>

namespace
{
class EmbeddedImageStore : private juce::DeletedAtShutdown
{
public:
    EmbeddedImageStore() = default;
    ~EmbeddedImageStore() override { clearSingletonInstance(); }

    juce::Image get (const void* data, int size)
    {
        // The first caller for an image decodes it, outside the lock so that other images can be
        // decoded at the same time; later callers wait for its result.
        std::promise<juce::Image> decoding;
        std::shared_future<juce::Image> image;
        bool decodeHere = false;
        {
            const juce::ScopedLock lock (mutex);
            auto [entry, isNew] = images.try_emplace (data);
            if (isNew)
                entry->second = decoding.get_future().share();
            image = entry->second;
            decodeHere = isNew;
        }

        if (decodeHere)
            decoding.set_value (juce::ImageFileFormat::loadFrom (data, (size_t) size));

        return image.get();
    }

    bool has (const void* data)
    {
        const juce::ScopedLock lock (mutex);
        return images.find (data) != images.end();
    }

    JUCE_DECLARE_SINGLETON (EmbeddedImageStore, false)

private:
    juce::CriticalSection mutex;
    std::map<const void*, std::shared_future<juce::Image>> images;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedImageStore)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedImageStore)
} // namespace

juce::Image getEmbeddedImage (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    return EmbeddedImageStore::getInstance()->get (data, size);
}

std::vector<juce::Image> getEmbeddedImages (std::initializer_list<EmbeddedImageData> wanted)
{
    const std::vector<EmbeddedImageData> sources (wanted);
    std::vector<juce::Image> images (sources.size());
    auto fetch = [&sources, &images] (size_t i) { images[i] = getEmbeddedImage (sources[i].data, sources[i].size); };

    // Every image still to decode but the last gets a thread of its own. The rest are fetched
    // here: the last image to decode, those already decoded and any a thread could not be
    // started for.
    std::vector<size_t> toDecode;
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].data != nullptr && sources[i].size > 0 && ! EmbeddedImageStore::getInstance()->has (sources[i].data))
            toDecode.push_back (i);

    std::vector<bool> onHelper (sources.size(), false);
    std::vector<std::thread> helpers;
    for (size_t n = 0; n + 1 < toDecode.size(); ++n)
    {
        try
        {
            helpers.emplace_back (fetch, toDecode[n]);
            onHelper[toDecode[n]] = true;
        }
        catch (const std::system_error&)
        {
        }
    }

    for (size_t i = 0; i < sources.size(); ++i)
        if (! onHelper[i])
            fetch (i);

    for (auto& helper : helpers)
        helper.join();
    return images;
}
