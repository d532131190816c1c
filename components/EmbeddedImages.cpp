#include "components/EmbeddedImages.h"

#include <juce_events/juce_events.h>

#include <map>

namespace
{
class EmbeddedImageStore : private juce::DeletedAtShutdown
{
public:
    EmbeddedImageStore() = default;
    ~EmbeddedImageStore() override { clearSingletonInstance(); }

    juce::Image get (const void* data, int size)
    {
        const juce::ScopedLock lock (mutex);

        const auto found = images.find (data);
        if (found != images.end())
            return found->second;

        auto image = juce::ImageFileFormat::loadFrom (data, (size_t) juce::jmax (0, size));
        images.emplace (data, image);
        return image;
    }

    JUCE_DECLARE_SINGLETON (EmbeddedImageStore, false)

private:
    juce::CriticalSection mutex;
    std::map<const void*, juce::Image> images;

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
