#pragma once

#include <juce_core/juce_core.h>

// Where the options panel's MANUAL and WEBSITE buttons lead, and the user's manual that ships
// inside the plug-in.
//
// The maker's web site is set once, in the build (the CMake cache variable
// VELTRANE_WEBSITE_URL). When it is set, MANUAL opens its "/manuals" page and WEBSITE its root
// "/". When it is empty, MANUAL opens the manual built into the plug-in (one HTML page with its
// pictures, and the fonts' licence texts that its About section links to), written once per
// version into the user's application-data folder so that a browser can open it wherever the
// plug-in is installed, and WEBSITE opens that page's About section (version, maker and
// licences), through a small page beside it that leads there.
namespace UserManual
{
// The manual's file name, the anchor of its About section, and the page that leads there.
inline constexpr const char* pageFileName = "veltrane-manual.html";
inline constexpr const char* aboutAnchor = "about";
inline constexpr const char* aboutPageFileName = "veltrane-about.html";

// The maker's web site as the build sets it, without a trailing "/"; empty when none is set.
juce::String configuredWebsite();

// The folder the manual of this version is written to: <application data>/morvDSP/VELT/Manual/<version>.
juce::File folderIn (const juce::File& applicationDataFolder);

// Writes the manual, its pictures, the fonts' licence texts and the About page into `folder`,
// each file that is missing or differs from the plug-in's own copy (so, once per version).
// Returns the manual, or an empty File when a file could not be written.
juce::File writeTo (const juce::File& folder);

// What MANUAL and WEBSITE open for a given site (empty: the manual in the given application-data
// folder, written there when needed). An empty URL when the manual could not be written.
juce::URL manualLink (const juce::String& website, const juce::File& applicationDataFolder);
juce::URL websiteLink (const juce::String& website, const juce::File& applicationDataFolder);
} // namespace UserManual
