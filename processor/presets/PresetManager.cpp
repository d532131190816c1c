#include "processor/presets/PresetManager.h"

#include "processor/Parameters.h"
#include "processor/presets/PresetFolderScan.h"
#include "processor/presets/PresetNames.h"
#include "processor/state/SlotTreeFunctions.h"
#include "processor/state/StateXml.h"

#include <BinaryData.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Set by the first store constructed in the process: the factory files are installed once.
std::atomic<bool> factoryPresetsInstalled { false };

const juce::String presetExtension (".morv");
const juce::String defaultPresetFileName ("Default.morv");
const juce::Identifier isStateAProperty ("isStateA");
const juce::Identifier valueProperty ("value");
const juce::Identifier idProperty ("id");
const juce::Identifier paramType ("PARAM");

constexpr size_t saveBufferBytes = 32768;
constexpr size_t installBufferBytes = 8192;

// A preset file is about two kilobytes; anything far larger is not one, and reading it whole
// on the message thread would only stall the interface.
constexpr int64_t maxPresetFileBytes = 1 << 20;

// Upper bound on "Name 2", "Name 3", ... when looking for a free file name.
constexpr int maxNameSuffix = 10000;

const char* messageFor (PresetResult::Code code)
{
    switch (code)
    {
        case PresetResult::ok:                   return "";
        case PresetResult::nameUnusable:         return "Preset name sanitisation failed.";
        case PresetResult::parentNotCreatable:   return "Failed to create preset parent directory.";
        case PresetResult::writeAccessDenied:    return "Write access denied for preset target.";
        case PresetResult::temporaryNotOpened:   return "Failed to open temporary preset file.";
        case PresetResult::temporaryWriteFailed: return "Failed while writing temporary preset file.";
        case PresetResult::replaceFailed:        return "Failed to replace preset target with temporary file.";
        case PresetResult::serialisationFailed:  return "Could not serialise preset state.";
    }
    return "";
}

// A fresh file name beside `target` for writing before the atomic replace: the target's name,
// "_temp" and a random hexadecimal number, with the target's extension. Built literally (see
// PresetNames::childOf) so a target named "~something" keeps its temporary file beside it.
juce::File temporaryFileBeside (const juce::File& target, bool hidden)
{
    const auto folder = target.getParentDirectory();
    const auto prefix = juce::String (hidden ? "." : "") + target.getFileNameWithoutExtension() + "_temp";
    const auto extension = target.getFileExtension();

    juce::Random random;
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        auto candidate = PresetNames::childOf (folder, prefix + juce::String::toHexString (random.nextInt()) + extension);
        if (candidate != juce::File() && ! candidate.exists())
            return candidate;
    }
    return {};
}

enum class WriteOutcome { written, notOpened, writeFailed };

// Writes `data` to a new file and closes it. A short write (disk full, file size limit) counts
// as a failure: the stream's status alone does not report one.
WriteOutcome writeWholeFile (const juce::File& file, const void* data, size_t numBytes, size_t bufferBytes)
{
    {
        juce::FileOutputStream stream (file, bufferBytes);
        if (! stream.openedOk())
            return WriteOutcome::notOpened;

        const auto wrote = stream.write (data, numBytes);
        stream.flush();
        if (! wrote || stream.getStatus().failed())
            return WriteOutcome::writeFailed;
    }

    return file.getSize() == (juce::int64) numBytes ? WriteOutcome::written : WriteOutcome::writeFailed;
}

bool canWriteTarget (const juce::File& target)
{
    return target.existsAsFile() ? target.hasWriteAccess() : target.getParentDirectory().hasWriteAccess();
}

// `base`.morv in `folder`, or "`base` 2.morv", "`base` 3.morv", ... for the first name that is
// not taken by a file or a folder. Empty when none is free.
juce::File firstFreePresetFile (const juce::File& folder, const juce::String& base, const juce::String& fileName)
{
    auto dest = PresetNames::childOf (folder, fileName);
    for (int n = 2; dest.exists(); ++n)
    {
        if (n > maxNameSuffix)
            return {};
        dest = PresetNames::childOf (folder, base + " " + juce::String (n) + presetExtension);
    }
    return dest;
}

// Moves a file; when the move fails, copies it and removes the original only after the copy
// succeeded. A failure leaves the original where it was.
void moveOrCopy (const juce::File& source, const juce::File& dest)
{
    if (dest == juce::File())
        return;
    if (source.moveFileTo (dest))
        return;
    if (source.copyFileTo (dest))
        source.deleteFile();
}

// Reads at most `maxBytes` + 1 bytes, so a huge or endless file is recognised without
// reading it whole. Empty when the file cannot be read or is too large.
juce::String readSmallTextFile (const juce::File& file, int64_t maxBytes)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);
    if ((int64_t) bytes.getSize() > maxBytes)
        return {};

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

// A "value" that parses as NaN or infinity would pass straight through the parameter ranges.
bool allValuesFinite (const juce::ValueTree& tree)
{
    for (const auto& child : tree)
        if (child.hasProperty (valueProperty)
            && ! std::isfinite (child.getProperty (valueProperty).toString().getDoubleValue()))
            return false;
    return true;
}

// JUCE 7 resets a parameter to its default when the new tree has no child for it; a preset
// file that lists only some parameters must leave the others as they are. So every missing
// parameter gets a child holding its current value.
void keepAbsentParameters (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto* parameter : apvts.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || tree.getChildWithProperty (idProperty, ranged->paramID).isValid())
            continue;

        if (const auto* current = apvts.getRawParameterValue (ranged->paramID))
        {
            juce::ValueTree child (paramType);
            child.setProperty (idProperty, ranged->paramID, nullptr);
            child.setProperty (valueProperty, current->load(), nullptr);
            tree.appendChild (child, nullptr);
        }
    }
}

juce::File presetsFolderFor (const juce::String& productFolderName)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return PresetNames::childOf (appData, "morvDSP/" + productFolderName + "/Presets");
}
} // namespace

//==============================================================================
PresetResult PresetResult::failure (Code failureCode)
{
    PresetResult r;
    r.code = failureCode;
    r.message = messageFor (failureCode);
    return r;
}

//==============================================================================
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, const juce::String& productFolderName)
    : parameters (&tree),
      presetsRoot (presetsFolderFor (productFolderName)),
      factoryFolder (PresetNames::childOf (presetsRoot, "Factory")),
      userFolder (PresetNames::childOf (presetsRoot, "User"))
{
    // Failures here are silent; a later save reports them through its result.
    for (const auto& folder : { presetsRoot, factoryFolder, userFolder })
        if (folder != juce::File())
            (void) folder.createDirectory();

    installFactoryPresets();

    const auto factoryDefault = PresetNames::childOf (factoryFolder, defaultPresetFileName);
    if (factoryDefault != juce::File() && ! factoryDefault.existsAsFile())
        (void) savePreset (factoryDefault);

    migrateLegacyRootDefault();
    migrateLooseRootPresets();
}

const juce::StringArray& PresetManager::getFactoryPresetFileNames()
{
    static const juce::StringArray names {
        "Default.morv",
        "666.morv",
        "Add Juice To Loops.morv",
        "Add Life To MIDI Drums.morv",
        "Bass Bus.morv",
        "Crunchy.morv",
        "Drum Bus.morv",
        "El Puncho.morv",
        "Make It Crunchy.morv",
        "Make That Kick Slap.morv",
        "Mix Bus Light Push.morv",
        "Mix Bus Magic.morv",
        "Old Radio.morv",
        "Overheads Shine.morv",
        "VELT Rooms.morv",
        "Pump It.morv",
        "Snare Sample To Organic.morv",
        "Tape Crunch.morv",
        "Vox Starting Point.morv",
        "Warm Vox.morv",
        "What A Kick.morv",
    };
    return names;
}

bool PresetManager::haveFactoryPresetsBeenInstalled() noexcept
{
    return factoryPresetsInstalled.load();
}

//==============================================================================
void PresetManager::installFactoryPresets()
{
    bool expected = false;
    if (! factoryPresetsInstalled.compare_exchange_strong (expected, true))
        return;

    // The default is refreshed in every process; the others are only restored when missing,
    // so a user's edit to a factory preset survives.
    for (const auto& name : getFactoryPresetFileNames())
        installFactoryPreset (name, name == defaultPresetFileName);
}

void PresetManager::installFactoryPreset (const juce::String& fileName, bool overwrite)
{
    const auto target = PresetNames::childOf (factoryFolder, fileName);
    if (target == juce::File())
        return;

    if (! overwrite && target.existsAsFile())
        return;

    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceNameForPresetFile (fileName).toRawUTF8(), size);
    if (data == nullptr || size <= 0)
    {
        if (fileName.equalsIgnoreCase (defaultPresetFileName))
            (void) savePreset (target);
        return;
    }

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && parent.createDirectory().failed())
        return;

    if (! canWriteTarget (target))
        return;

    const auto tempFile = temporaryFileBeside (target, true);
    if (tempFile == juce::File())
        return;

    // The TemporaryFile deletes whatever is left of the temporary file when it goes out of scope.
    const juce::TemporaryFile temp (target, tempFile);
    if (writeWholeFile (tempFile, data, (size_t) size, installBufferBytes) == WriteOutcome::written)
        (void) temp.overwriteTargetFileWithTemporary();
}

//==============================================================================
PresetResult PresetManager::savePreset (const juce::File& target)
{
    if (target == juce::File())
        return PresetResult::failure (PresetResult::parentNotCreatable);

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && parent.createDirectory().failed())
        return PresetResult::failure (PresetResult::parentNotCreatable);

    if (! canWriteTarget (target))
        return PresetResult::failure (PresetResult::writeAccessDenied);

    auto state = parameters->copyState();
    state.removeProperty (isStateAProperty, nullptr);

    const auto xml = state.createXml();
    if (xml == nullptr)
        return PresetResult::failure (PresetResult::serialisationFailed);

    juce::MemoryOutputStream text;
    xml->writeTo (text);

    const auto tempFile = temporaryFileBeside (target, false);
    if (tempFile == juce::File())
        return PresetResult::failure (PresetResult::temporaryNotOpened);

    // The target is only ever replaced whole; the temporary file never outlives this call.
    const juce::TemporaryFile temp (target, tempFile);
    switch (writeWholeFile (tempFile, text.getData(), text.getDataSize(), saveBufferBytes))
    {
        case WriteOutcome::notOpened:   return PresetResult::failure (PresetResult::temporaryNotOpened);
        case WriteOutcome::writeFailed: return PresetResult::failure (PresetResult::temporaryWriteFailed);
        case WriteOutcome::written:     break;
    }

    if (temp.overwriteTargetFileWithTemporary() && target.existsAsFile() && target.getSize() > 0)
        return PresetResult::success();

    return PresetResult::failure (PresetResult::replaceFailed);
}

PresetResult PresetManager::saveUserPreset (const juce::String& name)
{
    const auto cleaned = sanitisePresetName (name);
    if (cleaned.isEmpty())
        return PresetResult::failure (PresetResult::nameUnusable);

    return savePreset (getUserPresetFile (cleaned));
}

juce::File PresetManager::getUserPresetFile (const juce::String& name) const
{
    const auto cleaned = sanitisePresetName (name);
    if (cleaned.isEmpty())
        return {};

    return PresetNames::childOf (userFolder, cleaned + presetExtension);
}

juce::String PresetManager::sanitisePresetName (const juce::String& name)
{
    return PresetNames::sanitise (name);
}

//==============================================================================
bool PresetManager::loadPresetFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    // A preset file may come from anywhere, like a host's state: its text is screened before
    // JUCE parses it (no DTD, no nesting deep enough to exhaust the stack), and binary
    // attributes cannot make the conversion allocate what their byte count claims.
    const auto xml = StateXml::parseXmlText (readSmallTextFile (file, maxPresetFileBytes));
    if (xml == nullptr)
        return false;

    auto tree = StateXml::valueTreeFromXml (*xml);
    if (! tree.isValid())
        return false;

    // Only this plug-in's own tree: another type would later be refused by the host state
    // and the A/B slots, and a non-finite value would reach the parameters unclamped.
    if (! tree.hasType (kParameterTreeType) || ! allValuesFinite (tree))
        return false;

    // The bypass belongs to no preset: the file's value is read but never applied, so the host
    // hears no bypass change, not even for a moment.
    tree.removeProperty (isStateAProperty, nullptr);
    giveCurrentBypassValue (tree, *parameters);
    keepAbsentParameters (tree, *parameters);
    parameters->replaceState (tree);
    return true;
}

juce::StringArray PresetManager::getPresetIds() const
{
    juce::StringArray ids;
    if (! presetsRoot.isDirectory())
        return ids;

    for (const auto& file : findPresetFiles (presetsRoot))
        if (const auto id = getPresetIdForFile (file); id.isNotEmpty())
            ids.add (id);

    ids.sort (true);
    return ids;
}

juce::String PresetManager::getRelativePresetPath (const juce::File& file) const
{
    if (! file.isAChildOf (presetsRoot))
        return {};

    auto relative = file.getRelativePathFrom (presetsRoot);
   #if JUCE_WINDOWS
    relative = relative.replaceCharacter ('\\', '/');
   #endif
    return relative;
}

juce::String PresetManager::getPresetIdForFile (const juce::File& file) const
{
    const auto relative = getRelativePresetPath (file);
    if (relative.isEmpty())
        return {};

    // The usual id is the path without its extension. Where the id rules read that differently
    // (they trim it, take a backslash for a folder separator, refuse a colon, take a second
    // ".morv" for the extension, or another file answers first), the path with its extension
    // leads back to the file. An id must survive trimming: the editor trims the ids it is given.
    for (const auto& id : { relative.upToLastOccurrenceOf (presetExtension, false, false), relative })
        if (id == id.trim() && ! id.endsWithChar ('/') && resolvePresetFile (id) == file)
            return id;

    return {};
}

juce::String PresetManager::getPathIdForFile (const juce::File& file) const
{
    const auto relative = getRelativePresetPath (file);
    if (relative.isEmpty() || relative != relative.trim() || readingsOf (relative).literal != file)
        return {};
    return relative;
}

juce::File PresetManager::resolvePresetFile (const juce::String& id) const
{
    bool remembered = false;
    if (auto file = rememberedFileFor (id, remembered); remembered)
        return file;

    return resolveByRules (id);
}

juce::File PresetManager::rememberedFileFor (const juce::String& id, bool& found) const
{
    const std::lock_guard<std::mutex> lock (loadedPresetsLock);
    const auto it = loadedPresetFiles.find (id.trim());
    found = it != loadedPresetFiles.end();
    return found ? it->second : juce::File();
}

void PresetManager::rememberLoadedPreset (const juce::String& id, const juce::File& file)
{
    const auto key = id.trim();
    if (key.isEmpty() || ! file.isAChildOf (presetsRoot))
        return;

    const auto readings = readingsOf (key).inOrder();
    if (std::find (readings.begin(), readings.end(), file) == readings.end())
        return;

    const std::lock_guard<std::mutex> lock (loadedPresetsLock);
    loadedPresetFiles[key] = file;
}

void PresetManager::forgetLoadedPreset (const juce::String& id)
{
    const std::lock_guard<std::mutex> lock (loadedPresetsLock);
    loadedPresetFiles.erase (id.trim());
}

bool PresetManager::isAmbiguousPresetId (const juce::String& id) const
{
    bool remembered = false;
    (void) rememberedFileFor (id, remembered);
    if (remembered)
        return false;

    juce::Array<juce::File> answers;
    for (const auto& file : readingsOf (id).inOrder())
        if (file.existsAsFile())
            answers.addIfNotAlreadyThere (file);

    return answers.size() > 1;
}

// The first reading that names an existing file; failing that, the cleaned path.
juce::File PresetManager::resolveByRules (const juce::String& id) const
{
    const auto readings = readingsOf (id);
    for (const auto& file : readings.inOrder())
        if (file.existsAsFile())
            return file;

    return readings.cleaned;
}

PresetManager::Readings PresetManager::readingsOf (const juce::String& id) const
{
    const auto insideRoot = [this] (const juce::File& file) { return file.isAChildOf (presetsRoot) ? file : juce::File(); };

    Readings readings;
    if (const auto relative = PresetNames::relativePathForId (id); relative.isNotEmpty())
    {
        if (! relative.containsChar ('/'))
            readings.userFile = insideRoot (PresetNames::childOf (userFolder, relative + presetExtension));
        readings.cleaned = insideRoot (PresetNames::childOf (presetsRoot, relative + presetExtension));
    }
    readings.literal = insideRoot (PresetNames::childOf (presetsRoot, PresetNames::literalPathForId (id)));
    return readings;
}

//==============================================================================
void PresetManager::migrateLegacyRootDefault()
{
    const auto rootDefault = PresetNames::childOf (presetsRoot, defaultPresetFileName);
    const auto factoryDefault = PresetNames::childOf (factoryFolder, defaultPresetFileName);
    if (! rootDefault.existsAsFile() || ! factoryDefault.existsAsFile())
        return;

    const juce::String legacyName ("User Default (Legacy)");
    moveOrCopy (rootDefault, firstFreePresetFile (userFolder, legacyName, legacyName + presetExtension));
}

void PresetManager::migrateLooseRootPresets()
{
    if (! presetsRoot.isDirectory())
        return;

    for (const auto& file : presetsRoot.findChildFiles (juce::File::findFiles, false, "*" + presetExtension))
    {
        if (file.getFullPathName().isEmpty() || ! file.existsAsFile()
            || file.isAChildOf (factoryFolder) || file.isAChildOf (userFolder))
            continue;

        const auto base = file.getFileNameWithoutExtension();
        if (base.isEmpty())
            continue;

        moveOrCopy (file, firstFreePresetFile (userFolder, base, file.getFileName()));
    }
}
