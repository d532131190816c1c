// Where MANUAL and WEBSITE lead: the maker's site when the build names one; without one, the
// manual built into the plug-in, written into the user's application-data folder, and its About
// section. No browser is opened here: the tests read the addresses. (Each test process runs with
// its own empty HOME.)

#include "editor/UserManual.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <set>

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

// The fonts built into the plug-in, each with the copyright line of its licence text.
struct FontLicence
{
    const char* fileName;
    const char* copyright;
};
const FontLicence fontLicences[] = {
    { "OFL-Montserrat.txt", "Copyright 2024 The Montserrat.Git Project Authors (https://github.com/JulietaUla/Montserrat.git)" },
    { "OFL-Jost.txt", "Copyright 2020 The Jost Project Authors (https://github.com/indestructible-type)" },
};

// The whole SIL Open Font License 1.1 follows the font's copyright line, not a mention of it.
void expectFullFontLicence (const juce::File& text, const FontLicence& font)
{
    const auto licence = text.loadFileAsString();
    EXPECT_TRUE (licence.startsWith (font.copyright)) << font.fileName;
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
    // leads to its About section and the fonts' licence texts, each the whole licence.
    std::set<juce::String> expected { "veltrane-manual.html", "veltrane-about.html" };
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
    for (const auto* text : { "Veltrane " JucePlugin_VersionString, "morvDSP", "Montserrat", "Jost", "SIL Open Font License",
                              "JUCE", "GNU General Public License, version 3", "<code>LICENSE</code>", "ISC",
                              "Google Highway", "Apache License" })
        EXPECT_TRUE (about.contains (text)) << text;

    // It links to the fonts' licence texts beside it, and every web address in it is a link.
    for (const auto& font : fontLicences)
        EXPECT_TRUE (about.contains ("<a href=\"" + juce::String (font.fileName) + "\">")) << font.fileName;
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
