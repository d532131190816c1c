#include "processor/presets/PresetNames.h"

#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace
{
const juce::String presetExtension (".morv");
constexpr int maxPresetNameLength = 64;

juce::String withoutPresetExtension (const juce::String& s)
{
    if (s.endsWithIgnoreCase (presetExtension))
        return s.dropLastCharacters (presetExtension.length()).trim();
    return s;
}

// Drops trailing white space, dots and ".morv" extensions, in any order and any number, until
// the name ends in none of them: what is left is a name that this cleaning keeps as it is.
juce::String withCleanEnd (juce::String s)
{
    for (;;)
    {
        const auto before = s;
        s = s.trimEnd();
        while (s.endsWithChar ('.'))
            s = s.dropLastCharacters (1).trimEnd();
        s = withoutPresetExtension (s);
        if (s == before)
            return s;
    }
}

bool isReservedDeviceName (const juce::String& base)
{
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;

    if (base.length() == 4 && (base.startsWith ("COM") || base.startsWith ("LPT")))
    {
        const auto digit = base[3];
        return digit >= '1' && digit <= '9';
    }
    return false;
}
} // namespace

namespace PresetNames
{
juce::String sanitise (const juce::String& name)
{
    juce::String replaced;
    replaced.preallocateBytes (name.getNumBytesAsUTF8());
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool forbidden = c < 32 || juce::String ("\"*/:<>?\\|").containsChar (c);
        replaced += forbidden ? juce::juce_wchar (' ') : c;
    }
    auto s = replaced.trim();

    while (s.contains ("  "))
        s = s.replace ("  ", " ");

    // The end is cleaned after the characters are replaced, so that a name like "a.morv?" does
    // not keep an extension that the next cleaning would take off.
    s = withCleanEnd (s);
    if (s.length() > maxPresetNameLength)
        s = withCleanEnd (s.substring (0, maxPresetNameLength));

    const auto base = s.toUpperCase().upToFirstOccurrenceOf (".", false, false);
    if (isReservedDeviceName (base))
        return {};

    return s;
}

juce::String relativePathForId (const juce::String& id)
{
    auto s = withoutPresetExtension (id.trim().replaceCharacter ('\\', '/'));

    while (s.startsWithChar ('/'))
        s = s.substring (1);

    while (s.contains ("//"))
        s = s.replace ("//", "/");

    if (s.isEmpty() || s.containsChar (':'))
        return {};

    // Only whole segments "." and ".." navigate; names that merely contain dots stay valid.
    for (const auto& segment : juce::StringArray::fromTokens (s, "/", {}))
        if (segment == "." || segment == "..")
            return {};

    return s;
}

juce::String literalPathForId (const juce::String& id)
{
    if (id.isEmpty())
        return {};

    const auto path = id.endsWith (presetExtension) ? id : id + presetExtension;
    for (const auto& segment : juce::StringArray::fromTokens (path, "/", {}))
    {
        if (segment.isEmpty() || segment == "." || segment == "..")
            return {};
       #if JUCE_WINDOWS
        if (segment.containsAnyOf (":\\"))
            return {};
       #endif
    }
    return path;
}

juce::File childOf (const juce::File& folder, const juce::String& relativePath)
{
    const auto base = folder.getFullPathName();
    if (base.isEmpty() || relativePath.isEmpty())
        return {};

    const auto separator = juce::File::getSeparatorString();
    auto path = relativePath.replace ("/", separator);
    return juce::File::createFileWithoutCheckingPath (base.endsWith (separator) ? base + path
                                                                                 : base + separator + path);
}

juce::String toUpperCase (const juce::String& name)
{
    // glibc's C.UTF-8 locale (built in since 2.35) maps the case of all of Unicode; it is made
    // once and kept for the process.
    static const locale_t unicodeCase = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);
    if (unicodeCase == (locale_t) nullptr)
        return name.toUpperCase();

    juce::String result;
    result.preallocateBytes (name.getNumBytesAsUTF8());
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        result += (juce::juce_wchar) towupper_l ((wint_t) p.getAndAdvance(), unicodeCase);
    return result;
}
} // namespace PresetNames

juce::String resourceNameForPresetFile (const juce::String& fileName)
{
    juce::String result;
    for (auto p = fileName.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        result += std::iswalnum ((wint_t) c) ? c : juce::juce_wchar ('_');
    }

    if (result.isNotEmpty() && std::iswdigit ((wint_t) result[0]))
        result = "_" + result;

    return result;
}
