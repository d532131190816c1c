#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

class PresetManager;

// One preset of the catalogue. In the cache `name` equals `id`; inside a group it is the id's
// name part. `file` is the file the entry was listed for (empty for the stand-in entry of the
// live preset when nothing is on disk).
struct PresetEntry
{
    juce::String id;
    juce::String name;
    bool isFactory = false;
    juce::File file;
};

// The cache grouped by folder ("Factory", "User", any other folder), plus the ids that have no
// folder part.
struct GroupedPresets
{
    std::map<juce::String, std::vector<PresetEntry>> groups;
    std::vector<PresetEntry> loose;
};

// Splits "Folder/.../Name" into the text before the first "/" and the text after the last.
// False when there is no "/" or the first "/" is the first or last character (outputs
// untouched), and false with both outputs set when the name part is empty ("a/b/").
bool splitPresetId (const juce::String& id, juce::String& folder, juce::String& name);

// True for ids under "Factory/", case ignored.
bool isFactoryPresetId (const juce::String& id);

// Within a group: with `pin`, "Factory/Default" first; otherwise lower-cased names in natural
// order.
bool comparePresetEntries (bool pin, const PresetEntry& a, const PresetEntry& b);

// The group keys in display order: by name, the first "Factory" moved to the front, every
// "User" key (case ignored) moved to the end.
juce::StringArray orderedGroupKeys (const GroupedPresets& grouped);

// The index in `ids` of the preset `id` names: the entry spelled exactly like it, or, when there is
// none, the first that equals it with case ignored; -1 when none does. File names are
// case-sensitive, so "User/a" and "User/A" can be two presets.
int findPresetIdIndex (const std::vector<juce::String>& ids, const juce::String& id);

// True for a group key that holds the user presets ("User", case ignored).
bool isUserGroupKey (const juce::String& key);

// The folder the scan starts from: the store's presets folder, or the folder "Default" would
// resolve into when that one is missing.
juce::File resolvePresetRootFolder (const PresetManager* store);

// Appends every ".morv" file below `root` (recursively, following links to folders but never
// round a loop: findPresetFiles) to `entries`, with the id it is listed under: the id under which
// the store finds that very file (PresetManager::getPresetIdForFile), or, where a namesake
// answers first to every such id, the file's own path (PresetManager::getPathIdForFile), which a
// pick of that entry ties to the file.
void scanPresetFiles (const PresetManager& store, const juce::File& root, std::vector<PresetEntry>& entries);

// The editor's view of the preset files: a cache of the ids on disk, filled on first use and
// rebuilt after a save or a delete, with the orders the preset menu and the "<" / ">" stepping
// use and the fallback ids for a missing preset. Message thread.
class PresetCatalogue
{
public:
    // `livePresetId` gives the live A/B slot's preset id as stored.
    PresetCatalogue (PresetManager* store, std::function<juce::String()> livePresetId);

    PresetManager* getStore() const noexcept { return presetStore; }

    void refreshPresetCache();
    void refreshIfNeeded();
    bool isCacheValid() const noexcept { return presetCacheValid; }
    const std::vector<PresetEntry>& getCache() const noexcept { return presetCache; }

    GroupedPresets groupPresetEntries() const;
    std::vector<juce::String> buildPresetStepList() const;

    juce::String getDefaultPresetId();
    juce::String getActivePresetIdOrDefault() const;

    juce::File presetFileForId (const juce::String& id) const;
    bool presetFileExists (const juce::String& id) const;

    // The cache entry listed under exactly this id, or null: what a menu row or a step stands for.
    const PresetEntry* findListedEntry (const juce::String& id) const;

private:
    PresetManager* presetStore = nullptr;
    std::function<juce::String()> livePresetId;
    std::vector<PresetEntry> presetCache;
    bool presetCacheValid = false;

    JUCE_DECLARE_NON_COPYABLE (PresetCatalogue)
};
