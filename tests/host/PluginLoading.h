#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>

namespace veltrane::host
{
enum class Format { vst3, lv2 };

const char* formatName (Format format);

// Lets GoogleTest (and so ctest's test names) show the format by name.
inline void PrintTo (Format format, std::ostream* os) { *os << formatName (format); }

// Where the build put the bundles, and the LV2 URI they register under.
juce::File builtVst3Bundle();
juce::File builtLv2Bundle();
juce::String lv2Uri();

// What a host finds when it scans the built bundle (VST3: the bundle path; LV2: the bundle's
// folder, searched explicitly because JUCE's LV2 host ignores LV2_PATH, then the URI).
std::unique_ptr<juce::PluginDescription> describeBuiltPlugin (Format format, juce::String& error);

// Creates instances of the built plug-in as a host would, from one scan of the bundle.
class BuiltPluginLoader
{
public:
    explicit BuiltPluginLoader (Format format);

    // A new instance at the given rate and block size, or null with the reason in `error`.
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize, juce::String& error);

private:
    juce::AudioPluginFormatManager manager;
    std::unique_ptr<juce::PluginDescription> description;
    juce::String scanError;
};

// Closing as a host does, each followed by a few turns of the message loop: first the editor
// (taken off the host's window), later the plug-in.
void closeEditor (juce::Component& window, std::unique_ptr<juce::AudioProcessorEditor>& editor);
void unloadPlugin (std::unique_ptr<juce::AudioPluginInstance>& plugin);

// Creates an instance as a host would, at the given rate and block size.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (Format format, double sampleRate, int blockSize,
                                                            juce::String& error);
} // namespace veltrane::host
