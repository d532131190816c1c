/*
 * Keeps an editor-side list of the preset files on disk and derives from it the orders the preset
 * menu and stepping use. refreshPresetCache scans the store's root folder into presetCache, sorted
 * by id. groupPresetEntries splits that cache by the id's folder part. buildPresetStepList
 * flattens the groups in display order: Factory first, other folders next, User last, then ids
 * without a folder. presetCacheValid starts false and only refreshPresetCache sets it, so
 * refreshIfNeeded scans once and later rebuilds happen only when refreshPresetCache is called
 * directly.
 */
#include "editor/PresetCatalogue.h"

#include "processor/presets/PresetFolderScan.h"
#include "processor/presets/PresetManager.h"

#include <algorithm>

namespace
{
const juce::String factoryDefaultId ("Factory/Default");
const juce::String bareDefaultId ("Default");

// Natural order with case ignored: digit runs compare by value, so "Preset 9" < "Preset 10".
bool naturalLess (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false) < 0;
}

bool nameLess (const juce::String& a, const juce::String& b)
{
    // Both sides are lower-cased before the natural compare, so "bass" and "Bass" tie, and
    // std::sort may leave tied entries in either order.
    return naturalLess (a.toLowerCase(), b.toLowerCase());
}
} // namespace

bool splitPresetId (const juce::String& id, juce::String& folder, juce::String& name)
{
    // Example: "Factory/Bass/Deep" gives folder "Factory" and name "Deep". The folder is cut at
    // the first "/" and the name taken after the last, so any middle folders belong to neither
    // part.
    const auto firstSlash = id.indexOfChar ('/');
    if (firstSlash <= 0 || firstSlash == id.length() - 1)
        return false;

    folder = id.substring (0, firstSlash);
    name = id.fromLastOccurrenceOf ("/", false, false);
    return folder.isNotEmpty() && name.isNotEmpty();
}

bool isFactoryPresetId (const juce::String& id)
{
    return id.startsWithIgnoreCase ("Factory/");
}

bool comparePresetEntries (bool pin, const PresetEntry& a, const PresetEntry& b)
{
    if (pin)
    {
        const auto aIsDefault = a.id.equalsIgnoreCase (factoryDefaultId);
        const auto bIsDefault = b.id.equalsIgnoreCase (factoryDefaultId);
        // Pinning decides only when exactly one side is the default; with neither or both, the
        // name order decides.
        if (aIsDefault != bIsDefault)
            return aIsDefault;
    }
    return nameLess (a.name, b.name);
}

int findPresetIdIndex (const std::vector<juce::String>& ids, const juce::String& id)
{
    // An exact spelling beats an earlier entry that differs only in case. With ids {"User/A",
    // "User/a"} and id "User/a", the result is 1, not 0.
    const auto exact = std::find (ids.begin(), ids.end(), id);
    if (exact != ids.end())
        return (int) std::distance (ids.begin(), exact);

    const auto similar = std::find_if (ids.begin(), ids.end(), [&id] (const juce::String& other) { return other.equalsIgnoreCase (id); });
    return similar != ids.end() ? (int) std::distance (ids.begin(), similar) : -1;
}

bool isUserGroupKey (const juce::String& key)
{
    return key.equalsIgnoreCase ("User");
}

juce::StringArray orderedGroupKeys (const GroupedPresets& grouped)
{
    std::vector<juce::String> keys;
    for (const auto& group : grouped.groups)
        keys.push_back (group.first);
    // Example: keys {"User", "Factory", "Artist"} sort to {"Artist", "Factory", "User"}. The
    // rotate moves "Factory" to the front, giving {"Factory", "Artist", "User"}. The loop below
    // then moves every user key to the end and keeps the rest in order.
    std::sort (keys.begin(), keys.end(), nameLess);

    const auto factory = std::find_if (keys.begin(), keys.end(),
                                       [] (const juce::String& k) { return k.equalsIgnoreCase ("Factory"); });
    if (factory != keys.end())
        std::rotate (keys.begin(), factory, factory + 1);

    juce::StringArray ordered, userKeys;
    for (const auto& key : keys)
        (isUserGroupKey (key) ? userKeys : ordered).add (key);
    ordered.addArray (userKeys);
    return ordered;
}

juce::File resolvePresetRootFolder (const PresetManager* store)
{
    if (store == nullptr)
        return {};

    const auto& root = store->presetsRoot;
    if (root.getFullPathName().isNotEmpty() && root.isDirectory())
        return root;

    return store->resolvePresetFile (bareDefaultId).getParentDirectory();
}

void scanPresetFiles (const PresetManager& store, const juce::File& root, std::vector<PresetEntry>& entries)
{
    for (const auto& file : findPresetFiles (root))
    {
        // The store's own id is preferred and the path id is the fallback; a file with neither is
        // left out. Each cache entry carries its id as its name too.
        auto id = store.getPresetIdForFile (file);
        if (id.isEmpty())
            id = store.getPathIdForFile (file);
        if (id.isNotEmpty())
            entries.push_back ({ id, id, isFactoryPresetId (id), file });
    }
}

//==============================================================================
PresetCatalogue::PresetCatalogue (PresetManager* store, std::function<juce::String()> livePresetIdToUse)
    : presetStore (store), livePresetId (std::move (livePresetIdToUse))
{
}

void PresetCatalogue::refreshPresetCache()
{
    // With no store the cache and its validity stay as they were.
    if (presetStore == nullptr)
        return;

    presetCache.clear();

    scanPresetFiles (*presetStore, resolvePresetRootFolder (presetStore), presetCache);

    std::sort (presetCache.begin(), presetCache.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return naturalLess (a.id, b.id); });
    presetCacheValid = true;
}

void PresetCatalogue::refreshIfNeeded()
{
    if (! presetCacheValid)
        refreshPresetCache();
}

GroupedPresets PresetCatalogue::groupPresetEntries() const
{
    GroupedPresets grouped;

    for (const auto& entry : presetCache)
    {
        juce::String folder, name;
        // Map keys compare case-sensitively, so folders such as "User" and "user" become separate
        // groups.
        if (splitPresetId (entry.id, folder, name))
            grouped.groups[folder].push_back ({ entry.id, name, entry.isFactory, entry.file });
        else
            grouped.loose.push_back (entry);
    }

    for (auto& [key, entries] : grouped.groups)
    {
        const auto pin = key.equalsIgnoreCase ("Factory");
        std::sort (entries.begin(), entries.end(),
                   [pin] (const PresetEntry& a, const PresetEntry& b) { return comparePresetEntries (pin, a, b); });
    }

    std::sort (grouped.loose.begin(), grouped.loose.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return naturalLess (a.id, b.id); });

    // When nothing was listed, a single entry for the live preset id (or "Factory/Default") is
    // added with no file, so the result is never empty.
    if (grouped.groups.empty() && grouped.loose.empty())
    {
        const auto id = getActivePresetIdOrDefault();
        juce::String folder, name;
        grouped.loose.push_back ({ id, splitPresetId (id, folder, name) ? name : id, isFactoryPresetId (id), {} }); // no file listed
    }

    return grouped;
}

std::vector<juce::String> PresetCatalogue::buildPresetStepList() const
{
    const auto grouped = groupPresetEntries();

    std::vector<juce::String> list;
    for (const auto& key : orderedGroupKeys (grouped))
        for (const auto& entry : grouped.groups.at (key))
            list.push_back (entry.id);

    auto loose = grouped.loose;
    std::sort (loose.begin(), loose.end(), [] (const PresetEntry& a, const PresetEntry& b) { return nameLess (a.id, b.id); });
    for (const auto& entry : loose)
        list.push_back (entry.id);

    return list;
}

juce::String PresetCatalogue::getDefaultPresetId()
{
    refreshIfNeeded();

    if (presetFileExists (factoryDefaultId))
        return factoryDefaultId;
    if (presetFileExists (bareDefaultId))
        return bareDefaultId;

    // Fallback order: "Factory/Default", then "Default", then the first cached id whose file still
    // exists. If none exists, "Factory/Default" is returned anyway.
    for (const auto& entry : presetCache)
        if (entry.id.isNotEmpty() && presetFileExists (entry.id))
            return entry.id;

    return factoryDefaultId;
}

juce::String PresetCatalogue::getActivePresetIdOrDefault() const
{
    // With no callback, or one that yields only whitespace, "Factory/Default" is used.
    const auto id = livePresetId != nullptr ? livePresetId().trim() : juce::String();
    return id.isNotEmpty() ? id : factoryDefaultId;
}

juce::File PresetCatalogue::presetFileForId (const juce::String& id) const
{
    if (presetStore == nullptr || id.isEmpty())
        return {};
    return presetStore->resolvePresetFile (id);
}

bool PresetCatalogue::presetFileExists (const juce::String& id) const
{
    const auto file = presetFileForId (id);
    return file.getFullPathName().isNotEmpty() && file.existsAsFile();
}

const PresetEntry* PresetCatalogue::findListedEntry (const juce::String& id) const
{
    const auto found = std::find_if (presetCache.begin(), presetCache.end(), [&id] (const PresetEntry& entry) { return entry.id == id; });
    return found != presetCache.end() ? &*found : nullptr;
}
