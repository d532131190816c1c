// Where MANUAL and WEBSITE lead: the maker's site when the build names one; without one, the
// manual built into the plug-in, written into the user's application-data folder, and its About
// section. No browser is opened here: the tests read the addresses. (Each test process runs with
// its own empty HOME.)

#include "editor/UserManual.h"
#include "support/TestHelpers.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

using veltrane::test::currentHome;

namespace
{
// An empty application-data folder of the test's own (other tests of the process may have written
// presets into the real one).
juce::File freshApplicationDataFolder()
{
    const auto folder = currentHome().getNonexistentChildFile ("application data", {}, false);
    EXPECT_TRUE (folder.createDirectory().wasOk());
    return folder;
}

// Every file below `folder`, as paths relative to it.
std::set<juce::String> filesBelow (const juce::File& folder)
{
    std::set<juce::String> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
        files.insert (file.getRelativePathFrom (folder));
    return files;
}

// The page WEBSITE opens: it sends the browser on to the manual's About section at once, and
// links there for a browser that does not follow.
void expectLeadsToTheAboutSection (const juce::File& page)
{
    const auto html = page.loadFileAsString();
    EXPECT_TRUE (html.contains ("<meta http-equiv=\"refresh\" content=\"0; url=veltrane-manual.html#about\">")) << html;
    EXPECT_TRUE (html.contains ("<a href=\"veltrane-manual.html#about\">")) << html;
    EXPECT_TRUE (html.contains ("Veltrane " JucePlugin_VersionString)) << html;
}

// The copyright notice (name 0) of a TrueType font, from the Windows (UTF-16, big-endian) record
// of its name table; empty when there is none.
juce::String copyrightInFont (const char* font, int size)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (font);
    const auto u16 = [&] (int at) { return at >= 0 && at + 2 <= size ? (int) juce::ByteOrder::bigEndianShort (bytes + at) : -1; };
    const auto u32 = [&] (int at) { return at >= 0 && at + 4 <= size ? (int) juce::ByteOrder::bigEndianInt (bytes + at) : -1; };

    for (int table = 0; table < u16 (4); ++table)
    {
        const int record = 12 + 16 * table;
        if (record + 16 > size || std::memcmp (bytes + record, "name", 4) != 0)
            continue;
        const int names = u32 (record + 8);
        const int strings = names + u16 (names + 4);
        for (int i = 0; i < u16 (names + 2); ++i)
        {
            const int entry = names + 6 + 12 * i;
            if (u16 (entry) != 3 || u16 (entry + 6) != 0)
                continue;
            juce::String text;
            for (int at = strings + u16 (entry + 10), end = at + u16 (entry + 8); at + 1 < end && u16 (at) > 0; at += 2)
                text += (juce::juce_wchar) u16 (at);
            return text;
        }
    }
    return {};
}

// The fonts built into the plug-in, by family: the licence text and the font files it covers.
struct FontLicence
{
    const char* fileName;
    std::vector<std::pair<const char*, int>> fonts;

    // The copyright line the font files give, the same for the whole family.
    juce::String copyright() const
    {
        juce::StringArray lines;
        for (const auto& [data, size] : fonts)
            lines.addIfNotAlreadyThere (copyrightInFont (data, size));
        EXPECT_EQ (lines.size(), 1) << fileName << ": " << lines.joinIntoString (" | ");
        return lines[0];
    }
};
const FontLicence fontLicences[] = {
    { "OFL-Montserrat.txt", { { BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize },
                              { BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize },
                              { BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize } } },
    { "OFL-Jost.txt", { { BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize } } },
};

// The text of some HTML as it reads: without its tags, each run of white space one space.
juce::String readableText (const juce::String& html)
{
    juce::String text;
    bool inTag = false;
    for (auto p = html.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '<' || c == '>')
            inTag = c == '<';
        else if (! inTag)
            text += c;
    }
    auto words = juce::StringArray::fromTokens (text, " \t\r\n", {});
    words.removeEmptyStrings();
    return words.joinIntoString (" ");
}

// The whole SIL Open Font License 1.1 follows the copyright line of the font files, not a
// mention of it.
void expectFullFontLicence (const juce::File& text, const FontLicence& font)
{
    const auto licence = text.loadFileAsString();
    const auto copyright = font.copyright();
    ASSERT_TRUE (copyright.startsWith ("Copyright ")) << font.fileName << ": " << copyright;
    EXPECT_TRUE (licence.startsWith (copyright + "\n")) << font.fileName << " does not start with " << copyright;
    for (const auto* section : { "SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007", "PREAMBLE", "DEFINITIONS",
                                 "PERMISSION & CONDITIONS", "TERMINATION", "DISCLAIMER" })
        EXPECT_TRUE (licence.contains (section)) << font.fileName << " lacks " << section;
    EXPECT_TRUE (licence.trimEnd().endsWith ("OTHER DEALINGS IN THE FONT SOFTWARE.")) << font.fileName;
}

// Every web address in `html` is a link: it is the target of an href, or the text of a link to
// itself. Addresses are found by "http://", "https://" and "www.". Returns those that are not.
juce::StringArray addressesThatAreNoLinks (const juce::String& html)
{
    juce::StringArray loose;
    for (int i = 0; i < html.length(); ++i)
    {
        const auto rest = html.substring (i);
        const bool scheme = rest.startsWith ("http://") || rest.startsWith ("https://");
        if (! scheme && ! rest.startsWith ("www."))
            continue;

        const auto address = rest.initialSectionNotContaining ("\"<>() \n\t");
        const auto before = html.substring (0, i);

        // The text of a link: right after its opening tag, right before its end.
        bool isTextOfItsLink = false;
        const auto openTag = before.fromLastOccurrenceOf ("<a ", true, false);
        if (openTag.endsWith ("\">") && openTag.indexOfChar ('>') == openTag.length() - 1
            && rest.substring (address.length()).startsWith ("</a>"))
        {
            const auto target = openTag.fromFirstOccurrenceOf ("href=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            isTextOfItsLink = target == address || (! scheme && target.fromFirstOccurrenceOf ("://", false, false) == address);
        }

        if (! before.endsWith ("href=\"") && ! isTextOfItsLink)
            loose.add (address);
        i += address.length() - 1;
    }
    return loose;
}

// The pictures a page shows: the values of its img elements' src attributes.
juce::StringArray picturesOf (const juce::String& html)
{
    juce::StringArray sources;
    for (auto rest = html.fromFirstOccurrenceOf ("<img", false, true); rest.isNotEmpty();
         rest = rest.fromFirstOccurrenceOf ("<img", false, true))
        sources.add (rest.fromFirstOccurrenceOf ("src=\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
    return sources;
}
} // namespace

TEST (UserManual, WithAWebSiteTheButtonsOpenItsManualsPageAndItsRoot)
{
    const auto appData = freshApplicationDataFolder();
    for (const auto* site : { "https://example.com", "https://example.com/", " https://example.com// " })
    {
        SCOPED_TRACE (site);
        EXPECT_EQ (UserManual::manualLink (site, appData).toString (true), "https://example.com/manuals");
        EXPECT_EQ (UserManual::websiteLink (site, appData).toString (true), "https://example.com/");
    }
    EXPECT_TRUE (filesBelow (appData).empty()) << "with a web site nothing is written";
}

TEST (UserManual, WithoutAWebSiteManualOpensThePageWrittenIntoTheUsersFolderAndWebsiteItsAboutSection)
{
    const auto appData = freshApplicationDataFolder();

    const auto manual = UserManual::manualLink ({}, appData);
    ASSERT_TRUE (manual.isLocalFile()) << manual.toString (true);
    const auto page = manual.getLocalFile();
    EXPECT_EQ (page, appData.getChildFile ("morvDSP/VELT/Manual").getChildFile (JucePlugin_VersionString)
                         .getChildFile ("veltrane-manual.html"));
    ASSERT_TRUE (page.existsAsFile());

    // The page names the product and this version, and the pictures it shows lie beside it.
    const auto html = page.loadFileAsString();
    EXPECT_TRUE (html.contains ("<title>Veltrane " JucePlugin_VersionString));
    const auto pictures = picturesOf (html);
    EXPECT_GE (pictures.size(), 6);
    for (const auto& picture : pictures)
    {
        EXPECT_TRUE (picture.isNotEmpty() && ! picture.containsAnyOf ("/\\:"));
        EXPECT_GT (page.getSiblingFile (picture).getSize(), 1000) << picture;
    }

    // Everything written lies in the manual's own folder: the page, its pictures, the page that
    // leads to its About section, the third-party notices and the fonts' licence texts, each the
    // whole licence.
    std::set<juce::String> expected { "veltrane-manual.html", "veltrane-about.html", "THIRD-PARTY-NOTICES.txt" };
    for (const auto& picture : pictures)
        expected.insert (picture);
    for (const auto& font : fontLicences)
    {
        expected.insert (font.fileName);
        expectFullFontLicence (page.getSiblingFile (font.fileName), font);
    }
    EXPECT_EQ (filesBelow (page.getParentDirectory()), expected);
    EXPECT_EQ (filesBelow (appData).size(), expected.size()) << "nothing outside the manual's folder";

    // WEBSITE opens the manual's About section, which names the version, the maker and the
    // licences of the fonts and of the code the plug-in is built from. It goes there through a
    // page beside the manual, since openers such as xdg-open drop the anchor of a file address.
    const auto website = UserManual::websiteLink ({}, appData);
    ASSERT_TRUE (website.isLocalFile()) << website.toString (true);
    EXPECT_EQ (website.getLocalFile(), page.getSiblingFile ("veltrane-about.html"));
    expectLeadsToTheAboutSection (website.getLocalFile());
    ASSERT_TRUE (html.contains ("id=\"about\""));
    const auto about = html.fromFirstOccurrenceOf ("id=\"about\"", false, false);
    for (const auto* text : { "Veltrane " JucePlugin_VersionString, "morvDSP", "Copyright (C) 2026 morvDSP", "Montserrat",
                              "Jost", "SIL Open Font License", "JUCE", "GNU General Public License, version 3",
                              "<code>LICENSE</code>", "ISC", "Google Highway", "Apache License" })
        EXPECT_TRUE (about.contains (text)) << text;

    // It links to the fonts' licence texts and the third-party notices beside it, gives each
    // font's copyright as the font files do, and every web address in it is a link.
    EXPECT_TRUE (about.contains ("<a href=\"THIRD-PARTY-NOTICES.txt\">"));
    for (const auto& font : fontLicences)
    {
        EXPECT_TRUE (about.contains ("<a href=\"" + juce::String (font.fileName) + "\">")) << font.fileName;
        EXPECT_TRUE (readableText (about).contains (font.copyright())) << font.copyright();
    }
    EXPECT_EQ (addressesThatAreNoLinks (about).joinIntoString (", "), "");
}

// The check that the About section's addresses are links finds the ones that are not.
TEST (UserManual, AnAddressOutsideALinkIsFound)
{
    struct Case
    {
        const char* html;
        const char* loose;
    };
    const Case cases[] = {
        { "<a href=\"https://example.com/a\">https://example.com/a</a>", "" },
        { "(<a href=\"https://www.example.com\">www.example.com</a>)", "" },
        { "<a href=\"https://example.com/a\">the site</a>", "" },
        { "see https://example.com/a.", "https://example.com/a." },
        { "(www.example.com)", "www.example.com" },
        { "<a href=\"https://example.com/b\">https://example.com/a</a>", "https://example.com/a" },
        { "<a href=\"https://example.com/a\">https://example.com/a and more</a>", "https://example.com/a" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (addressesThatAreNoLinks (c.html).joinIntoString (", "), c.loose) << c.html;
}

// The files are written when they are missing or differ from the plug-in's copy, so once per
// version; a damaged picture and a deleted licence text are written again. A folder that cannot
// be made gives no page, and then nothing to open.
TEST (UserManual, IsWrittenOncePerVersionAndRepairedWhenDamaged)
{
    const auto folder = UserManual::folderIn (freshApplicationDataFolder());
    const auto page = UserManual::writeTo (folder);
    ASSERT_TRUE (page.existsAsFile());

    const juce::Time longAgo (2001, 0, 1, 0, 0);
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    for (const auto& file : files)
        ASSERT_TRUE (file.setLastModificationTime (longAgo));

    const auto picture = folder.getChildFile (picturesOf (page.loadFileAsString())[0]);
    const auto pictureSize = picture.getSize();
    ASSERT_TRUE (picture.replaceWithText ("not a picture"));
    ASSERT_TRUE (picture.setLastModificationTime (longAgo));
    const auto& font = fontLicences[0];
    const auto fontLicence = folder.getChildFile (font.fileName);
    ASSERT_TRUE (fontLicence.deleteFile());

    EXPECT_EQ (UserManual::writeTo (folder), page);
    for (const auto& file : files)
    {
        if (file != picture && file != fontLicence)
        {
            EXPECT_EQ (file.getLastModificationTime(), longAgo) << file.getFileName() << " written again";
        }
    }
    EXPECT_EQ (picture.getSize(), pictureSize);
    EXPECT_NE (picture.getLastModificationTime(), longAgo);
    expectFullFontLicence (fontLicence, font);

    // A file where the folder should be.
    const auto appData = freshApplicationDataFolder();
    ASSERT_TRUE (appData.getChildFile ("morvDSP").replaceWithText ("in the way"));
    EXPECT_EQ (UserManual::writeTo (UserManual::folderIn (appData)), juce::File());
    EXPECT_TRUE (UserManual::manualLink ({}, appData).isEmpty());
    EXPECT_TRUE (UserManual::websiteLink ({}, appData).isEmpty());
}
