/*
 * Locates the plug-in bundles the build produced and loads them as a host would, as VST3 or LV2.
 * describeBuiltPlugin scans a bundle with a short-lived format object and keeps the single
 * description it finds. BuiltPluginLoader keeps that description, or the scan's error, and owns a
 * format manager that creates the instances. For LV2, the manager's own format object scans the
 * bundle's folder before it is handed over. closeEditor and unloadPlugin tear down in a host's
 * order, then turn the message loop for a while.
 */
#include "PluginLoading.h"

#include "support/MessagePump.h"

namespace veltrane::host
{
const char* formatName (Format format)
{
    // Any value other than vst3 reads as LV2.
    return format == Format::vst3 ? "VST3" : "LV2";
}

juce::File builtVst3Bundle()
{
    // The binary sits in Veltrane.vst3/Contents/<arch>-linux/.
    return juce::File (VELTRANE_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

juce::File builtLv2Bundle()
{
    return juce::File (VELTRANE_LV2_BUNDLE_DIR);
}

juce::String lv2Uri()
{
    return VELTRANE_LV2_URI;
}

namespace
{
// Each call makes a new format object; the one describeBuiltPlugin makes is dropped when it
// returns.
std::unique_ptr<juce::AudioPluginFormat> makeFormat (Format format)
{
    if (format == Format::vst3)
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::LV2PluginFormat>();
}
} // namespace

std::unique_ptr<juce::PluginDescription> describeBuiltPlugin (Format format, juce::String& error)
{
    auto pluginFormat = makeFormat (format);
    juce::OwnedArray<juce::PluginDescription> found;

    if (format == Format::vst3)
    {
        const auto bundle = builtVst3Bundle();
        // A missing build gives a named path in the error rather than a bare count of zero
        // plug-ins found.
        if (! bundle.isDirectory())
        {
            error = "no VST3 bundle at " + bundle.getFullPathName();
            return {};
        }
        pluginFormat->findAllTypesForFile (found, bundle.getFullPathName());
    }
    else
    {
        const auto bundle = builtLv2Bundle();
        // The bundle counts as present only if its manifest.ttl exists.
        if (! bundle.getChildFile ("manifest.ttl").existsAsFile())
        {
            error = "no LV2 bundle at " + bundle.getFullPathName();
            return {};
        }
        // Scans the bundle's parent folder with recursion and asynchronous scanning both off, so
        // the URIs are known when the call returns.
        const auto uris = pluginFormat->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                                              false, false);
        if (! uris.contains (lv2Uri()))
        {
            // The error lists every URI found, so an empty list means no bundle in that folder
            // could be read.
            error = "searching " + bundle.getParentDirectory().getFullPathName() + " found " + uris.joinIntoString (", ");
            return {};
        }
        // For LV2 the identifier handed to the scan is the URI, not a path.
        pluginFormat->findAllTypesForFile (found, lv2Uri());
    }

    if (found.size() != 1)
    {
        // Zero and several matches are both failures, e.g. "2 plug-ins found instead of one".
        error = juce::String (found.size()) + " plug-ins found instead of one";
        return {};
    }
    // Copies the description, because the OwnedArray deletes its own when found goes out of scope.
    return std::make_unique<juce::PluginDescription> (*found[0]);
}

// The scan runs once, here; on failure description stays null and load reports the reason it left.
BuiltPluginLoader::BuiltPluginLoader (Format format) : description (describeBuiltPlugin (format, scanError))
{
    // The LV2 format keeps its world of scanned bundles per format object, so instances are
    // created from a format object that has scanned the bundle's folder.
    if (format == Format::vst3)
    {
        // The manager takes ownership of the raw format object.
        manager.addFormat (new juce::VST3PluginFormat());
    }
    else
    {
        auto* lv2 = new juce::LV2PluginFormat();
        // This scan must happen before addFormat, on the very object the manager will use to
        // create instances.
        lv2->searchPathsForPlugins (juce::FileSearchPath (builtLv2Bundle().getParentDirectory().getFullPathName()), false, false);
        manager.addFormat (lv2);
    }
}

std::unique_ptr<juce::AudioPluginInstance> BuiltPluginLoader::load (double sampleRate, int blockSize, juce::String& error)
{
    if (description == nullptr)
    {
        // Every load after a failed scan reports the same error.
        error = scanError;
        return {};
    }
    return manager.createPluginInstance (*description, sampleRate, blockSize, error);
}

void closeEditor (juce::Component& window, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    // The editor is taken off the window before it is destroyed, so the window never holds a
    // deleted child.
    window.removeChildComponent (editor.get());
    editor.reset();
    veltrane::test::pumpMessagesFor (200);
}

void unloadPlugin (std::unique_ptr<juce::AudioPluginInstance>& plugin)
{
    // Resources are released before the instance is destroyed, as a host does.
    plugin->releaseResources();
    plugin.reset();
    veltrane::test::pumpMessagesFor (100);
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (Format format, double sampleRate, int blockSize,
                                                            juce::String& error)
{
    // Each call builds a new loader, so it scans the bundle again.
    return BuiltPluginLoader (format).load (sampleRate, blockSize, error);
}
} // namespace veltrane::host
