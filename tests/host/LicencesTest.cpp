// What the built binaries are made of against what the user's manual tells about it, and the
// licence texts that travel inside the plug-in bundles.
//
// The manual's About section has a table of the system libraries the plug-in links: per library
// its files (sonames) and the formats that link it. For each built binary, the libraries that
// `ldd` lists (those it needs and those they need in turn) must be exactly the files the table
// gives for that format, no more and no fewer. The dynamic loader (ld-linux-x86-64.so.2) is one of
// glibc's files and is listed under glibc. The vDSO (linux-vdso.so.1) is left out: it is no file
// and no package but a page the kernel maps into every process, so ldd shows it for any binary.

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using Names = std::set<juce::String>;

const juce::File sourceDir { VELTRANE_SOURCE_DIR };

juce::File builtBinary (const juce::String& format)
{
    if (format == "VST3")
        return juce::File (VELTRANE_VST3_BINARY_DIR).getChildFile ("Veltrane.so");
    if (format == "LV2")
        return juce::File (VELTRANE_LV2_BUNDLE_DIR).getChildFile ("libVeltrane.so");
    return juce::File (VELTRANE_STANDALONE_BINARY);
}

juce::String joined (const Names& names)
{
    juce::StringArray list;
    for (const auto& name : names)
        list.add (name);
    return list.joinIntoString (", ");
}

Names minus (const Names& a, const Names& b)
{
    Names rest;
    for (const auto& name : a)
        if (b.count (name) == 0)
            rest.insert (name);
    return rest;
}

// The libraries ldd lists for `binary`, by file name: "libz.so.1 => /lib/.../libz.so.1 (0x..)"
// gives libz.so.1, "/lib64/ld-linux-x86-64.so.2 (0x..)" ld-linux-x86-64.so.2, and a library that
// is not found still gives its name.
Names librariesLddLists (const juce::File& binary, juce::String& output)
{
    juce::ChildProcess ldd;
    if (! ldd.start (juce::StringArray { "ldd", binary.getFullPathName() }))
        return {};
    output = ldd.readAllProcessOutput();
    if (! ldd.waitForProcessToFinish (30000) || ldd.getExitCode() != 0)
        return {};

    Names names;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto entry = line.trim();
        if (entry.isEmpty() || entry.startsWith ("linux-vdso.so"))
            continue;
        const auto name = entry.contains (" => ") ? entry.upToFirstOccurrenceOf (" => ", false, false)
                                                  : entry.upToFirstOccurrenceOf (" ", false, false);
        names.insert (name.fromLastOccurrenceOf ("/", false, false));
    }
    return names;
}

juce::String withoutTags (const juce::String& html)
{
    juce::String text;
    bool inTag = false;
    for (auto p = html.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (! inTag)
            text += c;
    }
    return text.replace ("\n", " ").trim();
}

// The cells of each row of an HTML table (rows of header cells are skipped).
std::vector<juce::StringArray> tableRows (const juce::String& table)
{
    std::vector<juce::StringArray> rows;
    for (auto rest = table.fromFirstOccurrenceOf ("<tr>", false, false); rest.isNotEmpty();
         rest = rest.fromFirstOccurrenceOf ("<tr>", false, false))
    {
        const auto row = rest.upToFirstOccurrenceOf ("</tr>", false, false);
        juce::StringArray cells;
        for (auto cell = row.fromFirstOccurrenceOf ("<td>", false, false); cell.isNotEmpty();
             cell = cell.fromFirstOccurrenceOf ("<td>", false, false))
            cells.add (cell.upToFirstOccurrenceOf ("</td>", false, false));
        if (! cells.isEmpty())
            rows.push_back (cells);
    }
    return rows;
}

// The manual's table of linked libraries: for each format, the files the table says it links.
// A malformed row (no name, no file, no licence, an unknown format) or a file given twice is
// reported in `problems`.
std::map<juce::String, Names> librariesTheManualLists (juce::StringArray& problems)
{
    const auto html = sourceDir.getChildFile ("docs/manual/veltrane-manual.html").loadFileAsString();
    const auto about = html.fromFirstOccurrenceOf ("<h2 id=\"about\">", false, false);
    const auto table = about.fromFirstOccurrenceOf ("<table id=\"linked-libraries\">", false, false)
                           .upToFirstOccurrenceOf ("</table>", false, false);

    std::map<juce::String, Names> listed { { "VST3", {} }, { "LV2", {} }, { "Standalone", {} } };
    Names seen;
    for (const auto& cells : tableRows (table))
    {
        const auto library = withoutTags (cells[0]);
        if (cells.size() != 4 || library.isEmpty() || withoutTags (cells[3]).isEmpty())
        {
            problems.add ("a row without its library, files, formats and license: " + cells.joinIntoString (" | "));
            continue;
        }

        Names files;
        for (auto rest = cells[1].fromFirstOccurrenceOf ("<code>", false, false); rest.isNotEmpty();
             rest = rest.fromFirstOccurrenceOf ("<code>", false, false))
            files.insert (rest.upToFirstOccurrenceOf ("</code>", false, false).trim());
        if (files.empty())
            problems.add (library + " names no file");
        for (const auto& file : files)
            if (! seen.insert (file).second)
                problems.add (file + " is given twice");

        auto formats = juce::StringArray::fromTokens (withoutTags (cells[2]), ",", {});
        formats.trim();
        formats.removeEmptyStrings();
        if (formats.isEmpty())
            problems.add (library + " is linked by no format");
        for (const auto& format : formats)
        {
            const auto found = listed.find (format);
            if (found == listed.end())
                problems.add (library + ": unknown format \"" + format + "\"");
            else
                found->second.insert (files.begin(), files.end());
        }
    }
    if (listed["VST3"].empty() && listed["LV2"].empty() && listed["Standalone"].empty())
        problems.add ("no table of linked libraries in the manual's About section");
    return listed;
}
} // namespace

class LinkedLibraries : public testing::TestWithParam<const char*>
{
};

TEST_P (LinkedLibraries, AreExactlyTheOnesTheManualListsForTheFormat)
{
    const juce::String format (GetParam());
    const auto binary = builtBinary (format);
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();

    juce::StringArray problems;
    const auto listed = librariesTheManualLists (problems).at (format);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    juce::String lddOutput;
    const auto linked = librariesLddLists (binary, lddOutput);
    ASSERT_EQ (linked.count ("libc.so.6"), 1u) << "ldd " << binary.getFullPathName() << ":\n" << lddOutput;

    EXPECT_TRUE (minus (linked, listed).empty())
        << format << " links what the manual does not name: " << joined (minus (linked, listed)) << "\nldd:\n" << lddOutput;
    EXPECT_TRUE (minus (listed, linked).empty())
        << "the manual names for the " << format << " what it does not link: " << joined (minus (listed, linked))
        << "\nldd:\n" << lddOutput;
}

INSTANTIATE_TEST_SUITE_P (Binaries, LinkedLibraries, testing::Values ("VST3", "LV2", "Standalone"),
                          [] (const testing::TestParamInfo<const char*>& format) { return std::string (format.param); });

// The product's licence and the fonts' licences travel with each binary, as in the source, so that
// an installed bundle (a copy of the built one) carries them. The VST3 keeps them among its
// resources; in the LV2 they lie beside the description files, which do not name them; the
// Standalone has them beside its program.
TEST (BundledLicences, EachBinaryCarriesTheProductAndFontLicences)
{
    juce::Array<juce::File> texts { sourceDir.getChildFile ("LICENSE") };
    texts.addArray (sourceDir.getChildFile ("resources/fonts").findChildFiles (juce::File::findFiles, false, "OFL-*.txt"));
    ASSERT_GE (texts.size(), 3) << "LICENSE and one Open Font License text per font family";
    ASSERT_TRUE (texts[0].loadFileAsString().contains ("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"));

    const auto vst3Resources = juce::File (VELTRANE_VST3_BINARY_DIR).getSiblingFile ("Resources");
    const auto lv2Bundle = juce::File (VELTRANE_LV2_BUNDLE_DIR);
    const auto standaloneFolder = builtBinary ("Standalone").getParentDirectory();
    for (const auto& folder : { vst3Resources, lv2Bundle, standaloneFolder })
    {
        SCOPED_TRACE (folder.getFullPathName().toStdString());
        for (const auto& text : texts)
        {
            const auto copy = folder.getChildFile (text.getFileName());
            ASSERT_TRUE (copy.existsAsFile()) << text.getFileName();
            EXPECT_TRUE (copy.hasIdenticalContentTo (text)) << text.getFileName();
        }
    }
}

// Each binary's THIRD-PARTY-NOTICES.txt gives the notices of the code that binary contains, and no
// others; the copy the plug-in writes beside its manual gives all of them. A notice is known by
// its copyright line (the first marker, which must be absent where the notice is not needed) and
// the license's own words. Where the code is in some binaries only, a string that only that code
// puts into a binary shows that the table's columns match what was built.
TEST (BundledLicences, EachBinaryCarriesTheThirdPartyNoticesOfItsOwnCode)
{
    enum Place : unsigned
    {
        vst3 = 1,
        lv2 = 2,
        standalone = 4,
        manual = 8,
        everywhere = vst3 | lv2 | standalone | manual
    };
    struct Notice
    {
        const char* code;
        std::vector<juce::String> markers;
        unsigned noticeIn;      // the places whose notices give it
        const char* inBinaryAs; // nullptr: in every binary
        unsigned binariesWithIt = 0; // the binaries that hold `inBinaryAs`; 0: those of noticeIn
    };
    const Notice notices[] = {
        { "JUCE's core, events, audio basics and audio devices modules (ISC), in the version built with",
          { "Copyright (c) 2022 - Raw Material Software Limited", "JUCE " VELTRANE_JUCE_VERSION ":",
            "provided under the terms of the ISC license", "this permission notice appear in all copies" },
          everywhere, nullptr },
        { "JUCE's audio devices module, in the Standalone only",
          { "the audio devices module into the\nStandalone only" }, everywhere, "AudioDeviceManager", standalone },
        { "the VST 3 SDK's base and public.sdk (BSD 3-clause)",
          { "(c) 2021, Steinberg Media Technologies GmbH, All Rights Reserved",
            "Redistributions in binary form must reproduce the above copyright notice",
            "Neither the name of the Steinberg Media Technologies nor the names of its", "POSSIBILITY OF SUCH DAMAGE" },
          vst3 | manual, "N9Steinberg3Vst" },
        { "LV2's atom forge and atom utilities (ISC)",
          { "Copyright 2008-2016 David Robillard <d@drobilla.net>", "Copyright 2008-2015 David Robillard <d@drobilla.net>",
            "this permission notice appear in all copies", "THE AUTHOR DISCLAIMS ALL WARRANTIES" },
          lv2 | manual, "http://lv2plug.in/ns/ext/atom#" },
        { "Google Highway (Apache License 2.0), in the version built with",
          { "Copyright 2019-2022 Google LLC", "Google Highway " VELTRANE_HWY_VERSION " (",
            "Apache License\n                           Version 2.0, January 2004", "4. Redistribution.",
            "END OF TERMS AND CONDITIONS" },
          everywhere, nullptr },
        { "Arm's optimized-routines logf (MIT)",
          { "Copyright (c) 2017-2018, Arm Limited.", "Permission is hereby granted, free of charge",
            "The above copyright notice and this permission notice shall be included" },
          everywhere, nullptr },
        { "fdlibm's log10f (Sun)",
          { "Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.",
            "Developed at SunPro, a Sun Microsystems, Inc. business.",
            "software is freely granted, provided that this notice\nis preserved." },
          everywhere, nullptr },
        { "Cephes' expf and logf (Moshier)",
          { "Copyright 1984-2002, Stephen L. Moshier", "What you see here may be used freely but it comes with no support or\nguarantee." },
          everywhere, nullptr },
        { "the Stack Blur 0.5 tables (MIT)",
          { "Copyright (c) 2010 Mario Klingemann", "Permission is hereby granted, free of charge",
            "The above copyright notice and this permission notice shall be\nincluded in all copies" },
          everywhere, nullptr },
    };

    struct PlaceFiles
    {
        const char* name;
        Place place;
        juce::File notices;
        juce::File binary;
    };
    const auto beside = [] (const juce::File& folder) { return folder.getChildFile ("THIRD-PARTY-NOTICES.txt"); };
    const PlaceFiles places[] = {
        { "VST3", vst3, beside (juce::File (VELTRANE_VST3_BINARY_DIR).getSiblingFile ("Resources")), builtBinary ("VST3") },
        { "LV2", lv2, beside (juce::File (VELTRANE_LV2_BUNDLE_DIR)), builtBinary ("LV2") },
        { "Standalone", standalone, beside (builtBinary ("Standalone").getParentDirectory()), builtBinary ("Standalone") },
        { "beside the manual", manual, juce::File (VELTRANE_MANUAL_NOTICES), {} },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.name);
        ASSERT_TRUE (place.notices.existsAsFile()) << place.notices.getFullPathName();
        const auto text = place.notices.loadFileAsString();
        EXPECT_TRUE (text.contains ("Copyright (C) 2026 morvDSP")) << "the product's own copyright line";

        juce::MemoryBlock binary;
        if (place.binary != juce::File())
        {
            ASSERT_TRUE (place.binary.loadFileAsData (binary)) << place.binary.getFullPathName();
        }

        for (const auto& notice : notices)
        {
            const bool needed = (notice.noticeIn & place.place) != 0;
            if (needed)
            {
                for (const auto& marker : notice.markers)
                    EXPECT_TRUE (text.contains (marker)) << notice.code << " lacks: " << marker;
            }
            else
            {
                EXPECT_FALSE (text.contains (notice.markers.front())) << notice.code << " is not in this binary";
            }

            if (notice.inBinaryAs != nullptr && binary.getSize() > 0)
            {
                const bool expected = ((notice.binariesWithIt != 0 ? notice.binariesWithIt : notice.noticeIn) & place.place) != 0;
                const juce::String marker (notice.inBinaryAs);
                const auto* begin = static_cast<const char*> (binary.getData());
                const auto* end = begin + binary.getSize();
                const bool inBinary = std::search (begin, end, marker.toRawUTF8(), marker.toRawUTF8() + marker.getNumBytesAsUTF8()) != end;
                EXPECT_EQ (inBinary, expected) << notice.code << ": the binary " << (inBinary ? "holds" : "lacks") << " \"" << marker << "\"";
            }
        }
    }
}
