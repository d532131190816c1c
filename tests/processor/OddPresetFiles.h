/*
 * Builds a fixed set of preset files that a loader must load, must refuse, or may treat either
 * way, plus helpers to write one to disk and to check the processor afterwards. oddPresetFiles
 * starts each file from a factory preset's text with its input gain swapped in, then adds copies
 * under odd names, in other encodings, with edited values and markup, with deep nesting, and as
 * seeded random mutants. Every file expected to load carries its own gain from a rising counter,
 * so the gain read back names the file. writeOddPresetFile places one entry below a root at its
 * exact relative path, and parametersFiniteAndInRange checks what the load left behind.
 */
#pragma once

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Preset files as they arrive from anywhere (downloaded packs, other machines, other editors):
// odd file names, other encodings, hostile contents and seeded mutants of a factory preset. The
// same set for every run; the store tests and the editor tests both go through it.
namespace veltrane::test::presets
{
struct OddPresetFile
{
    // loads means the file must be read and set inputGain; refused means it must be rejected;
    // either leaves the result open, as for random mutants and some nesting depths.
    enum class Outcome { loads, refused, either };

    juce::String what;
    juce::String path;       // below the presets folder, "/"-separated, extension included
    juce::MemoryBlock bytes;
    Outcome outcome = Outcome::either;
    float inputGain = 0.0f;  // what a file that loads sets (files with an unknown outcome: unused)
};

// A factory preset's text with its input gain replaced.
inline juce::String presetTextWithGain (float gain)
{
    // The replacement needs this exact attribute text: if the factory preset changed it, replace
    // would do nothing and every file would carry gain 0, which the jassert flags in debug builds.
    const auto text = embeddedPresetText ("Crunchy_morv");
    const juce::String original ("id=\"inputGain\" value=\"0.00\"");
    jassert (text.contains (original));
    // The gain is written with two decimals, so -19.95 appears as value="-19.95".
    return text.replace (original, "id=\"inputGain\" value=\"" + juce::String (gain, 2) + "\"");
}

inline juce::MemoryBlock utf8Bytes (const juce::String& text)
{
    // The byte count from getNumBytesAsUTF8 leaves out the terminating null, so the block holds
    // just the text.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

inline juce::MemoryBlock utf16Bytes (const juce::String& text, bool bigEndian, bool withBom)
{
    juce::MemoryOutputStream out;
    const auto write = [&] (juce::uint16 unit)
    { bigEndian ? out.writeShortBigEndian ((short) unit) : out.writeShort ((short) unit); };

    // The mark is written in the chosen byte order so a reader can tell little-endian from
    // big-endian; the file without one is expected to be refused.
    if (withBom)
        write (0xfeff);
    for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
        write ((juce::uint16) *p.getAddress());
    return out.getMemoryBlock();
}

// Names that downloaded packs carry, legal on Linux and macOS. Each is written with a valid
// preset, and each must be listed under an id that loads it (none of them has a rival that
// takes every id it could have).
inline juce::StringArray oddPresetPaths()
{
    // Covers colons, backslashes, leading and trailing spaces, repeated and bare extensions,
    // leading dots, tildes and dashes, control characters, shell and quoting characters,
    // subfolders, and folders outside User; the long name is 48 copies of "Long " (240 characters)
    // plus "End.morv".
    return {
        "User/Colon: Pack.morv",
        "User/Back\\Slash.morv",
        "User/Trailing Space .morv",
        "User/Double.morv.morv",
        // The plain file whose id the one above had before: each keeps an id of its own.
        "User/Double.morv",
        "User/ Leading Space.morv",
        juce::String (juce::CharPointer_UTF8 ("User/\xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x9b.morv")),
        "User/..Dots....morv",
        "User/..morv",
        "User/...morv",
        "User/.hidden.morv",
        "User/.morv",
        "User/~Tilde.morv",
        "User/~.morv",
        "User/-Dash.morv",
        "User/--help.morv",
        "User/" + juce::String::repeatedString ("Long ", 48) + "End.morv",
        "User/Pack: Vol 1/Kick.morv",
        "User/Folder /Inside.morv",
        "User/Tab\tName.morv",
        "User/New\nLine.morv",
        "User/100% Wet.morv",
        "User/Quote\" Star* Ask?.morv",
        "User/<Angle> |Pipe|.morv",
        "User/Name.MORV.morv",
        "User/x.morv .morv",
        "User/:.morv",
        "User/x\\.morv",
        "User/a:b\\c: .morv",
        "Drums: Kit/Snare.morv",
        "~/Home.morv",
        "-/Dash Folder.morv",
        "Loose: One.morv",
    };
}

// Bytes that parsers trip over, for the mutants.
inline std::vector<std::string> hostilePieces()
{
    // The NUL is built with std::string (1, '\0') because a "\0" literal would give an empty
    // string.
    return { "<", ">", "&", "\"", "'", "/>", "</", "<PARAM", "</VeltraneParamsV2>", "&#0;", "&#x110000;",
             "&#xD800;", "&#99999999999;", "&bogus;", "&amp", "<!--", "-->", "<![CDATA[", "]]>", "<?pi x?>",
             "<!DOCTYPE x [<!ENTITY a \"b\">]>", " base64:value=\"-5.AAAA\"", " base64:value=\"2000000000.A\"",
             "nan", "inf", "-inf", "1e39", "-1e400", "1e-320", "\xef\xbb\xbf", "\xff\xfe", "\x80", "\xc3",
             std::string (120, '<'), "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>", "value=\"\"",
             " value=\"9e9\"", "\r\n", "\t", std::string (1, '\0') };
}

inline void addRawBytes (std::vector<OddPresetFile>& files, const juce::String& what, juce::MemoryBlock bytes,
                         OddPresetFile::Outcome outcome, float gain)
{
    // The name is the entry's index zero-padded to three digits, so index 7 gives "User/Hostile
    // 007.morv"; each push has a new index, so names never collide.
    const auto name = juce::String (files.size()).paddedLeft ('0', 3);
    files.push_back ({ what, "User/Hostile " + name + ".morv", std::move (bytes), outcome, gain });
}

// Every file of the set. Files expected to load set distinct input gains, so a loaded value
// shows which file was read.
inline std::vector<OddPresetFile> oddPresetFiles (int numMutants = 240)
{
    using Outcome = OddPresetFile::Outcome;
    std::vector<OddPresetFile> files;
    // Each call adds 0.05 before returning, so the first file gets -19.95 and the next -19.90;
    // gains only rise, so no two files share one.
    float gain = -20.0f;
    const auto nextGain = [&gain] { return gain += 0.05f; };

    for (const auto& path : oddPresetPaths())
    {
        const auto g = nextGain();
        files.push_back ({ "name [" + path + "]", path, utf8Bytes (presetTextWithGain (g)), Outcome::loads, g });
    }

    // Raw-byte entries all land under the numbered "User/Hostile" names from addRawBytes.
    const auto add = [&] (const juce::String& what, const juce::MemoryBlock& bytes, Outcome outcome, float g = 0.0f)
    { addRawBytes (files, what, bytes, outcome, g); };
    const auto addText = [&] (const juce::String& what, const juce::String& text, Outcome outcome, float g = 0.0f)
    { add (what, utf8Bytes (text), outcome, g); };
    const auto loadsWith = [&] (const juce::String& what, auto makeText)
    {
        const auto g = nextGain();
        addText (what, makeText (presetTextWithGain (g)), Outcome::loads, g);
    };
    // A gain is drawn even for refused files, so every text differs from the others.
    const auto refusedWith = [&] (const juce::String& what, auto makeText)
    { addText (what, makeText (presetTextWithGain (nextGain())), Outcome::refused); };

    // Encodings.
    {
        auto g = nextGain();
        juce::MemoryBlock bom ("\xef\xbb\xbf", 3);
        // The three marker bytes go in front of the unchanged UTF-8 text.
        bom.append (presetTextWithGain (g).toRawUTF8(), presetTextWithGain (g).getNumBytesAsUTF8());
        add ("UTF-8 with a byte order mark", bom, Outcome::loads, g);
        g = nextGain();
        add ("UTF-16 LE with a byte order mark", utf16Bytes (presetTextWithGain (g), false, true), Outcome::loads, g);
        g = nextGain();
        add ("UTF-16 BE with a byte order mark", utf16Bytes (presetTextWithGain (g), true, true), Outcome::loads, g);
        add ("UTF-16 LE without a byte order mark", utf16Bytes (presetTextWithGain (nextGain()), false, false), Outcome::refused);
    }
    loadsWith ("a Latin-1 declaration", [] (const juce::String& t)
               { return t.replace ("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\""); });
    // Drops everything up to and including the first "?>", which removes the XML declaration.
    loadsWith ("no declaration", [] (const juce::String& t) { return t.fromFirstOccurrenceOf ("?>", false, false); });
    loadsWith ("tabs and LF line ends", [] (const juce::String& t) { return t.replace ("\r\n", "\n").replace ("  ", "\t"); });
    loadsWith ("a Unicode attribute", [] (const juce::String& t)
               { return t.replace ("<VeltraneParamsV2 ", juce::String (juce::CharPointer_UTF8 ("<VeltraneParamsV2 note=\"\xe6\x97\xa5\xe6\x9c\xac &#x1F39B;\" "))); });
    loadsWith ("text inside the root", [] (const juce::String& t)
               { return t.replace ("<PARAM id=\"autoGainOn\"", "loose text <PARAM id=\"autoGainOn\""); });
    // This file loads and the one below is refused, so the accepted size lies between 900000 and
    // 1100000 padding characters.
    loadsWith ("a huge attribute", [] (const juce::String& t)
               { return t.replace ("<VeltraneParamsV2 ", "<VeltraneParamsV2 pad=\"" + juce::String::repeatedString ("x", 900000) + "\" "); });
    refusedWith ("an attribute past the size limit", [] (const juce::String& t)
                 { return t.replace ("<VeltraneParamsV2 ", "<VeltraneParamsV2 pad=\"" + juce::String::repeatedString ("x", 1100000) + "\" "); });

    // Values.
    for (const auto* v : { "nan", "NaN", "inf", "-inf", "1e400", "-1e999" })
        refusedWith (juce::String ("the value ") + v, [v] (const juce::String& t)
                     { return t.replace ("id=\"fetMix\" value=\"22.38\"", juce::String ("id=\"fetMix\" value=\"") + v + "\""); });
    // 3.5e38 is just over the largest float yet finite, 1e-320 is below the normal float range,
    // and the rest are empty or not plain numbers; all must load, while the non-finite values
    // above must be refused.
    for (const auto* v : { "1e30", "-1e30", "3.5e38", "1e-320", "", "abc", " 7 ", "0x10" })
        loadsWith (juce::String ("the value [") + v + "]", [v] (const juce::String& t)
                   { return t.replace ("id=\"fetMix\" value=\"22.38\"", juce::String ("id=\"fetMix\" value=\"") + v + "\""); });
    // The plain value attribute is replaced outright by a base64-style one.
    for (const auto* attribute : { "base64:value=\"-5.AAAA\"", "base64:value=\"2000000000.A\"", "base64:value=\"3.AAAA\"" })
        loadsWith (juce::String ("a binary value ") + attribute, [attribute] (const juce::String& t)
                   { return t.replace ("id=\"tubeMix\" value=\"40.27\"", juce::String ("id=\"tubeMix\" ") + attribute); });

    // Document types, entities and other markup.
    refusedWith ("an internal DTD", [] (const juce::String& t)
                 { return t.replace ("?>", "?>\n<!DOCTYPE VeltraneParamsV2 [<!ENTITY g \"3\">]>").replace ("22.38", "&g;"); });
    // The external DTD must be refused whatever path it names.
    refusedWith ("an external DTD", [] (const juce::String& t)
                 { return t.replace ("?>", "?>\n<!DOCTYPE VeltraneParamsV2 SYSTEM \"/etc/passwd\">"); });
    // Each entity is ten copies of the one before, so l9 would expand to 10^9 copies of "ha", two
    // billion characters.
    refusedWith ("a billion laughs", [] (const juce::String& t)
                 {
                     juce::String dtd ("<!DOCTYPE VeltraneParamsV2 [<!ENTITY l0 \"ha\">");
                     for (int i = 1; i < 10; ++i)
                         dtd << "<!ENTITY l" << i << " \"" << juce::String::repeatedString ("&l" + juce::String (i - 1) + ";", 10) << "\">";
                     return t.replace ("?>", "?>\n" + dtd + "]>").replace ("22.38", "&l9;");
                 });
    // The first comment holds an inputGain of 99 that must be ignored, and the second contains a
    // double dash that strict XML forbids, yet the file must still load with gain g.
    loadsWith ("comments, as a hand edit leaves them", [] (const juce::String& t)
               {
                   return t.replace ("?>", "?>\n<!-- from a pack <PARAM id=\"inputGain\" value=\"99\"/> -->")
                       .replace ("<PARAM id=\"autoGainOn\"", "<!-- warmer -- than before --><PARAM id=\"autoGainOn\"");
               });
    refusedWith ("a comment that never ends", [] (const juce::String& t)
                 { return t.replace ("<PARAM id=\"autoGainOn\"", "<!-- warmer <PARAM id=\"autoGainOn\""); });
    refusedWith ("an unknown entity", [] (const juce::String& t) { return t.replace ("22.38", "&gain;"); });
    // Character references to zero, past the last code point, to a surrogate, to a huge number,
    // and with no digits.
    for (const auto* ref : { "&#0;", "&#x110000;", "&#xD800;", "&#99999999999;", "&#x;", "&#;" })
        refusedWith (juce::String ("the reference ") + ref, [ref] (const juce::String& t) { return t.replace ("22.38", ref); });
    refusedWith ("another plug-in's root", [] (const juce::String& t) { return t.replace ("VeltraneParamsV2", "OtherParams"); });
    refusedWith ("truncated", [] (const juce::String& t) { return t.substring (0, t.length() / 2); });
    add ("empty", {}, Outcome::refused);
    add ("one byte", juce::MemoryBlock ("<", 1), Outcome::refused);
    addText ("plain text", "not a preset at all", Outcome::refused);

    // Nesting, well-formed and not, inside the root and inside a parameter.
    for (const int depth : { 14, 15, 16, 20, 500, 5000, 30000, 100000 })
    {
        const auto opening = juce::String::repeatedString ("<n>", depth);
        const auto closing = juce::String::repeatedString ("</n>", depth);
        // The chain sits one level below the root, so depth 15 gives 16 levels and loads while
        // depth 16 gives 17 and is refused.
        const auto outcome = depth + 1 <= 16 ? Outcome::loads : Outcome::refused;
        const auto g = nextGain();
        // The closed chain goes in just before the root's end tag.
        addText ("nesting " + juce::String (depth) + " deep", presetTextWithGain (g).replace ("</VeltraneParamsV2>", opening + closing + "</VeltraneParamsV2>"),
                 outcome, g);
        addText ("nesting " + juce::String (depth) + " deep, never closed",
                 presetTextWithGain (nextGain()).replace ("</VeltraneParamsV2>", opening), Outcome::refused);
        // Inside a parameter the chain sits two levels down, so depth 14 reaches 16 and may load,
        // and anything deeper must be refused.
        addText ("nesting " + juce::String (depth) + " deep in a parameter",
                 presetTextWithGain (nextGain()).replace ("<PARAM id=\"clarityOn\" value=\"0.0\"/>",
                                                          "<PARAM id=\"clarityOn\" value=\"0.0\">" + opening + closing + "</PARAM>"),
                 depth + 2 <= 16 ? Outcome::either : Outcome::refused);
    }

    // Seeded mutants of the factory preset: cut, repeated, overwritten and spliced bytes.
    juce::Random random (0x25);
    const auto pieces = hostilePieces();
    for (int n = 0; n < numMutants; ++n)
    {
        auto text = juce::String (presetTextWithGain (nextGain())).toStdString();
        const auto edits = 1 + random.nextInt (4);
        // The loop stops early once an edit has emptied the text.
        for (int e = 0; e < edits && ! text.empty(); ++e)
        {
            // nextInt gives a value below the size, so at is always a valid index.
            const auto at = (size_t) random.nextInt ((int) text.size());
            // span runs from 1 to 40 bytes but never past the end, so at = size - 3 caps it at 3.
            const auto span = std::min (text.size() - at, (size_t) (1 + random.nextInt (40)));
            // Deletes the span, duplicates it in place, overwrites one byte with any value,
            // truncates, inserts a hostile piece, or replaces the span with one.
            switch (random.nextInt (6))
            {
                case 0: text.erase (at, span); break;
                case 1: text.insert (at, text.substr (at, span)); break;
                case 2: text[at] = (char) random.nextInt (256); break;
                case 3: text.resize (at); break;
                case 4: text.insert (at, pieces[(size_t) random.nextInt ((int) pieces.size())]); break;
                default: text.replace (at, span, pieces[(size_t) random.nextInt ((int) pieces.size())]); break;
            }
        }
        // A mutant may still be a valid preset or may not, so either outcome is accepted.
        add ("mutant " + juce::String (n), juce::MemoryBlock (text.data(), text.size()), Outcome::either);
    }

    return files;
}

// Writes a file of the set below `root`, byte for byte, under its exact name.
inline juce::File writeOddPresetFile (const juce::File& root, const OddPresetFile& file)
{
    // The path is joined as text and not checked, so colons, backslashes and edge spaces reach the
    // file system as written.
    const auto target = juce::File::createFileWithoutCheckingPath (root.getFullPathName() + "/" + file.path);
    // createDirectory makes missing parent folders too; an empty File tells the caller the entry
    // could not be written.
    if (target.getParentDirectory().createDirectory().failed())
        return {};
    juce::FileOutputStream out (target);
    // FileOutputStream opens an existing file at its end, so rewinding and truncating make this
    // write replace earlier contents.
    if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk())
        return {};
    // An empty entry leaves a zero-byte file.
    if (! file.bytes.isEmpty())
        out.write (file.bytes.getData(), file.bytes.getSize());
    out.flush();
    // The file is returned only if the stream reports no error after the flush.
    return out.getStatus().wasOk() ? target : juce::File();
}

// Every parameter holds a finite value inside its range, as the audio thread reads it.
inline ::testing::AssertionResult parametersFiniteAndInRange (const MorvVeltraneAudioProcessor& processor)
{
    // The values are indexed in step with allParameterIds.
    const auto values = snapshot (processor);
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The cast yields null both for a missing id and for a parameter without a range, and both
        // are reported as missing.
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (
            processor.getValueTreeState().getParameter (allParameterIds[i]));
        if (parameter == nullptr)
            return ::testing::AssertionFailure() << allParameterIds[i] << " missing";
        const auto& range = parameter->getNormalisableRange();
        // NaN and infinities fail isfinite before the range test; the range bounds are in plain
        // units, as the snapshot values are.
        if (! std::isfinite (values[i]) || values[i] < range.start || values[i] > range.end)
            return ::testing::AssertionFailure() << allParameterIds[i] << " = " << values[i];
    }
    return ::testing::AssertionSuccess();
}
} // namespace veltrane::test::presets
