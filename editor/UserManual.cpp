#include "editor/UserManual.h"

#include "ManualData.h"

#ifndef VELTRANE_WEBSITE_URL
 #define VELTRANE_WEBSITE_URL ""
#endif

namespace UserManual
{
namespace
{
// True when `file` holds exactly these bytes.
bool holds (const juce::File& file, const void* data, size_t size)
{
    if (! file.existsAsFile() || file.getSize() != (juce::int64) size)
        return false;

    juce::MemoryBlock onDisk;
    return file.loadFileAsData (onDisk) && onDisk.matches (data, size);
}

// Writes through a temporary file beside the target, so a failed write leaves no half file.
bool write (const juce::File& file, const void* data, size_t size)
{
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

// WEBSITE's page, written beside the manual: it sends the browser on to the manual's About
// section. A file address keeps its "#about" only as far as the opener: xdg-open turns it into a
// path and drops the anchor, so the anchor travels inside this page instead.
juce::String aboutPageText()
{
    const auto target = juce::String (pageFileName) + "#" + aboutAnchor;
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Veltrane " JucePlugin_VersionString ": about</title>\n"
           "<meta http-equiv=\"refresh\" content=\"0; url=" + target + "\">\n</head>\n<body>\n"
           "<p><a href=\"" + target + "\">About Veltrane " JucePlugin_VersionString "</a></p>\n</body>\n</html>\n";
}

juce::String siteWithoutTrailingSlash (const juce::String& website)
{
    auto site = website.trim();
    while (site.endsWithChar ('/'))
        site = site.dropLastCharacters (1);
    return site;
}
} // namespace

juce::String configuredWebsite()
{
    return siteWithoutTrailingSlash (VELTRANE_WEBSITE_URL);
}

juce::File folderIn (const juce::File& applicationDataFolder)
{
    return applicationDataFolder.getChildFile ("morvDSP")
        .getChildFile ("VELT")
        .getChildFile ("Manual")
        .getChildFile (JucePlugin_VersionString);
}

juce::File writeTo (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty() || folder.createDirectory().failed())
        return {};

    const auto writeIfChanged = [&folder] (const char* fileName, const void* data, size_t size)
    {
        const auto file = folder.getChildFile (fileName);
        return data != nullptr && (holds (file, data, size) || write (file, data, size));
    };

    for (int i = 0; i < ManualData::namedResourceListSize; ++i)
    {
        int size = 0;
        const auto* data = ManualData::getNamedResource (ManualData::namedResourceList[i], size);
        if (size < 0 || ! writeIfChanged (ManualData::originalFilenames[i], data, (size_t) size))
            return {};
    }

    const auto about = aboutPageText();
    if (! writeIfChanged (aboutPageFileName, about.toRawUTF8(), about.getNumBytesAsUTF8()))
        return {};

    const auto page = folder.getChildFile (pageFileName);
    return page.existsAsFile() ? page : juce::File();
}

juce::URL manualLink (const juce::String& website, const juce::File& applicationDataFolder)
{
    if (const auto site = siteWithoutTrailingSlash (website); site.isNotEmpty())
        return juce::URL (site + "/manuals");

    const auto page = writeTo (folderIn (applicationDataFolder));
    return page == juce::File() ? juce::URL() : juce::URL (page);
}

juce::URL websiteLink (const juce::String& website, const juce::File& applicationDataFolder)
{
    if (const auto site = siteWithoutTrailingSlash (website); site.isNotEmpty())
        return juce::URL (site + "/");

    const auto page = writeTo (folderIn (applicationDataFolder));
    return page == juce::File() ? juce::URL() : juce::URL (page.getSiblingFile (aboutPageFileName));
}
} // namespace UserManual
