#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>
#include <mutex>

// The outcome of writing a preset file: code 0 and an empty message on success, otherwise one
// of the failure codes below with its fixed message.
struct PresetResult
{
    enum Code
    {
        ok = 0,
        nameUnusable = 1,
        parentNotCreatable = 2,
        writeAccessDenied = 3,
        temporaryNotOpened = 4,
        temporaryWriteFailed = 5,
        replaceFailed = 6,
        serialisationFailed = 7
    };

    int code = ok;
    juce::String message;

    bool wasOk() const noexcept { return code == ok; }

    static PresetResult success() { return {}; }
    static PresetResult failure (Code failureCode);
};

// The processor's preset store on disk.
//
// Layout, below the user's application-data folder:
//   morvDSP/<product folder>/Presets/Factory   the embedded factory presets
//   morvDSP/<product folder>/Presets/User      presets the user saved
// A preset id is a file's path relative to the Presets folder, "/"-separated, without ".morv".
//
// Nothing here throws or logs: saves report through PresetResult, lookups through an empty
// File or string, and loads of unusable files simply change nothing. Every path the store
// builds from an id, a typed name or a file name stays inside the Presets folder.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& tree, const juce::String& productFolderName);

    // Writes the live parameter tree to `target` through a temporary file beside it.
    PresetResult savePreset (const juce::File& target);

    // Cleans `name` and saves to the User folder; code 1 when the name cleans to nothing.
    PresetResult saveUserPreset (const juce::String& name);

    // The User folder's file for `name` after cleaning, or an empty File.
    juce::File getUserPresetFile (const juce::String& name) const;

    // Replaces the live parameter tree with the preset in `file`; parameters the file does not
    // list keep their values, and so does the bypass, which belongs to no preset (the file's
    // bypass value is read but not applied). True when the tree was replaced. An empty path, a
    // missing file, a folder, an unreadable or oversized file, text that StateXml refuses (deep
    // nesting, a DTD, ...), malformed XML, a tree of another type or a value that is not a finite
    // number changes nothing and gives false.
    bool loadPresetFile (const juce::File& file);

    // Ids of every .morv file below the Presets folder that has one (see getPresetIdForFile;
    // links to folders are followed, never round a loop: findPresetFiles),
    // sorted case-insensitively.
    juce::StringArray getPresetIds() const;

    // The id under which a file below the Presets folder is listed: one that resolvePresetFile
    // turns back into exactly this file. Usually the path without ".morv" ("User/Colon: Pack"
    // too); the path with its extension where the id rules would read that one differently
    // ("User/Trailing Space .morv", "User/Double.morv.morv"). Empty for a file outside the
    // folder and for one that every such id leads past, to another file.
    juce::String getPresetIdForFile (const juce::File& file) const;

    // The file's path below the Presets folder, "/"-separated, with its extension; empty for a
    // file outside the folder.
    juce::String getRelativePresetPath (const juce::File& file) const;

    // The file's own path below the Presets folder, "/"-separated and with its extension
    // ("User/Trailing Space .morv"): an id that can always be read as this file, though a
    // namesake may answer to it first ("User/Trailing Space.morv" beside it). Loading the file
    // under it (rememberLoadedPreset) ties it to the file for the life of this store. Empty for a
    // file outside the folder, and where trimming would change the path (a top-level name that
    // starts with a space).
    juce::String getPathIdForFile (const juce::File& file) const;

    // The file an id names, or an empty File when the id is rejected. An id that a preset was
    // loaded under (rememberLoadedPreset) names the file it was loaded from, whether or not that
    // file still exists. Any other id is cleaned first (trimmed, a backslash read as "/", the
    // extension dropped; a colon and "." or ".." segments rejected), and a bare name (no "/")
    // prefers an existing file in the User folder. When that names no existing file, an existing
    // file that the id names literally is taken instead (PresetNames::literalPathForId). Every
    // non-empty result is inside presetsRoot.
    juce::File resolvePresetFile (const juce::String& id) const;

    // Ties `id` to the file a preset was just loaded from, for the life of this store. Some ids
    // can be read as more than one file ("User/Trailing Space .morv" names that very file only
    // while no "Trailing Space.morv" lies beside it); once tied, the id keeps naming the file it
    // was loaded from when such a namesake appears later, so that what acts on the live preset
    // (deleting it, marking it in the menu, stepping from it) acts on that file and never on the
    // newcomer. Ignored unless the file lies inside presetsRoot and is one the id can be read as
    // (its User file, its cleaned path or its literal path): a file the menu listed under the id
    // may be tied to it while a namesake answers to the id first, never an unrelated file.
    void rememberLoadedPreset (const juce::String& id, const juce::File& file);

    // Unties an id (after its file was deleted): it is read by the rules again.
    void forgetLoadedPreset (const juce::String& id);

    // True when `id` is tied to no file and more than one existing file answers to it (the
    // cleaned and the literal reading, or a bare name's User and top-level file): which of them
    // a preset was loaded from can no longer be told.
    bool isAmbiguousPresetId (const juce::String& id) const;

    // The store's name cleaning: PresetNames::sanitise.
    static juce::String sanitisePresetName (const juce::String& name);

    // Factory preset file names in installation order ("Default.morv" first).
    static const juce::StringArray& getFactoryPresetFileNames();

    // True once a store in this process has run the factory installation.
    static bool haveFactoryPresetsBeenInstalled() noexcept;

    static inline const juce::String defaultPresetId { "Factory/Default" };

    juce::AudioProcessorValueTreeState* const parameters;
    const juce::File presetsRoot;
    const juce::File factoryFolder;
    const juce::File userFolder;

private:
    // The files the id rules read an id as, each inside presetsRoot or empty, none of them
    // necessarily there: for a bare name (no "/") the User folder's file, the cleaned path below
    // the presets folder, and the id taken literally (PresetNames::literalPathForId). The first
    // that exists is the one the id names, in that order.
    struct Readings
    {
        juce::File userFile, cleaned, literal;

        std::array<juce::File, 3> inOrder() const { return { userFile, cleaned, literal }; }
    };

    Readings readingsOf (const juce::String& id) const;
    juce::File resolveByRules (const juce::String& id) const;
    juce::File rememberedFileFor (const juce::String& id, bool& found) const;
    void installFactoryPresets();
    void installFactoryPreset (const juce::String& fileName, bool overwrite);
    void migrateLegacyRootDefault();
    void migrateLooseRootPresets();

    // Ids that presets were loaded under, and the files they came from (rememberLoadedPreset).
    // Message thread and the host's threads; never the audio thread.
    mutable std::mutex loadedPresetsLock;
    std::map<juce::String, juce::File> loadedPresetFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
