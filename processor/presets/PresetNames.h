#pragma once

#include <juce_core/juce_core.h>

// Pure text rules of the preset store: how a typed name becomes a file name, how a preset id
// becomes a path below the presets folder, and how a factory file is named in BinaryData.
namespace PresetNames
{
// Turns a user-typed preset name into a file name (without extension) that is safe on every
// platform: no separators or reserved characters, no reserved device names, at most 64
// characters, and no trailing white space, dots or ".morv" (in any case, however many).
// Returns an empty string when nothing usable is left. A cleaned name cleans to itself, and
// "User/" + a non-empty cleaned name is the id of exactly the file it is saved to.
juce::String sanitise (const juce::String& name);

// Turns a preset id ("Factory/Default", "User\\Mine.morv", "Mine", ...) into a path relative to
// the presets folder, "/"-separated and without the ".morv" extension. Returns an empty string
// for ids that must not be resolved: empty, containing ":", or with a path segment equal to
// "." or "..". Inner dots in a name ("Wait..What") are fine.
juce::String relativePathForId (const juce::String& id);

// The path an id names when taken literally: the id as it is, with ".morv" added unless it
// already ends in it, "/" its only separator. This reaches the files whose names the reading
// above changes (a colon, a backslash, a space at the end, a second ".morv"). Returns an empty
// string for an empty id and unless every segment is a plain name: not empty, not "." or "..",
// and on Windows free of colons and backslashes.
juce::String literalPathForId (const juce::String& id);

// Joins a "/"-separated relative path onto a folder literally: a leading "~" or "." in the
// relative part has no special meaning (juce::File::getChildFile would treat "~name" as a
// home-relative absolute path). Returns an empty File when the folder has no path.
juce::File childOf (const juce::File& folder, const juce::String& relativePath);

// A name in capitals, as a heading shows it: every letter that has a single capital, accented
// and non-Latin ones included ("Señal" -> "SEÑAL"), whatever the locale the host runs the
// process in. juce::String::toUpperCase maps only ASCII letters in the C locale most hosts keep.
juce::String toUpperCase (const juce::String& name);
} // namespace PresetNames

// The BinaryData resource name of a factory preset file: every character that is not a letter
// or digit becomes "_", and "_" goes in front when the result starts with a digit.
// "Default.morv" -> "Default_morv", "666.morv" -> "_666_morv".
juce::String resourceNameForPresetFile (const juce::String& fileName);
