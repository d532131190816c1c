#include "processor/presets/PresetFolderScan.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace
{
// Where a folder really is, every link on its path resolved; empty when it cannot be resolved.
std::filesystem::path realLocationOf (const juce::File& folder)
{
    std::error_code error;
    auto real = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toRawUTF8()), error);
    return error ? std::filesystem::path() : real;
}

// `inside` holds the real locations of the folders the walk is in.
void scanFolder (const juce::File& folder, std::vector<std::filesystem::path>& inside, juce::Array<juce::File>& found)
{
    auto real = realLocationOf (folder);
    if (real.empty() || std::find (inside.begin(), inside.end(), real) != inside.end())
        return;
    inside.push_back (std::move (real));

    found.addArray (folder.findChildFiles (juce::File::findFiles, false, "*.morv"));

    for (const auto& child : folder.findChildFiles (juce::File::findDirectories, false))
        scanFolder (child, inside, found);

    inside.pop_back();
}
} // namespace

juce::Array<juce::File> findPresetFiles (const juce::File& root)
{
    juce::Array<juce::File> found;
    if (root.getFullPathName().isEmpty() || ! root.isDirectory())
        return found;

    std::vector<std::filesystem::path> inside;
    scanFolder (root, inside, found);
    return found;
}
