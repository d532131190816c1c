#pragma once

#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

#include <BinaryData.h>

#include <array>

#include <sys/resource.h>

// Helpers shared by the preset store tests. Every test process has its own empty HOME, and
// JUCE puts the application-data folder at ~/.config there.
namespace veltrane::test::presets
{
inline juce::File expectedPresetsRoot()
{
    return currentHome().getChildFile (".config/morvDSP/VELT/Presets");
}

inline std::array<float, kNumParams> snapshot (const MorvVeltraneAudioProcessor& p)
{
    std::array<float, kNumParams> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = p.getRawParameterValues()[i]->load();
    return values;
}

inline float value (const MorvVeltraneAudioProcessor& p, ParamIndex index)
{
    return p.getRawParameterValues()[(size_t) index]->load();
}

// Every file and folder below `folder`, hidden ones included, as paths relative to it.
inline juce::StringArray entriesBelow (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                juce::File::FollowSymlinks::no))
        names.add (f.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

// Files anywhere in HOME that look like presets or temporary preset files but lie outside
// the presets folder.
inline juce::StringArray presetLikeFilesOutside (const juce::File& presetsRoot)
{
    juce::StringArray stray;
    for (const auto& f : currentHome().findChildFiles (juce::File::findFiles, true, "*",
                                                       juce::File::FollowSymlinks::no))
        if (! f.isAChildOf (presetsRoot)
            && (f.getFileName().containsIgnoreCase (".morv") || f.getFileName().contains ("_temp")))
            stray.add (f.getFullPathName());
    return stray;
}

// Writes a file directly, creating its folder. (juce::File::replaceWithText writes through a
// temporary file that JUCE names with getChildFile, which misplaces it for names starting
// with "~".)
inline bool writeTextFile (const juce::File& file, const juce::String& text)
{
    if (file.getParentDirectory().createDirectory().failed() || ! file.deleteFile())
        return false;
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.flush();
    return out.getStatus().wasOk();
}

inline juce::String embeddedPresetText (const juce::String& resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

// Sets a resource limit for the lifetime of the object (this test process only).
class ScopedLimit
{
public:
    ScopedLimit (int resource, rlim_t softLimit) : which (resource)
    {
        ::getrlimit (which, &saved);
        auto limited = saved;
        limited.rlim_cur = softLimit;
        ::setrlimit (which, &limited);
    }
    ~ScopedLimit() { ::setrlimit (which, &saved); }

private:
    int which;
    rlimit saved {};
};
} // namespace veltrane::test::presets
