// The embedded resources: the name lookup's contract, the factory preset texts byte for byte,
// the fonts and the images.

#include "processor/PluginProcessor.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// One embedded file: its name on disk, the name the resource lookup takes, and the data pointer
// and byte size that BinaryData holds for it.
struct Resource
{
    const char* fileName;
    const char* resourceName;
    const char* data;
    int size;
};

// Every factory preset, as file name, resource name and the generator's direct symbols.
const std::vector<Resource>& factoryPresets()
{
    // Built once on first use. EveryPresetHasTheExactLayout asserts twenty-one entries, so a
    // preset added to the build must also be added here, or the embedded-set comparison fails.
    static const std::vector<Resource> list {
        { "Default.morv", "Default_morv", BinaryData::Default_morv, BinaryData::Default_morvSize },
        { "666.morv", "_666_morv", BinaryData::_666_morv, BinaryData::_666_morvSize },
        { "Add Juice To Loops.morv", "Add_Juice_To_Loops_morv", BinaryData::Add_Juice_To_Loops_morv, BinaryData::Add_Juice_To_Loops_morvSize },
        { "Add Life To MIDI Drums.morv", "Add_Life_To_MIDI_Drums_morv", BinaryData::Add_Life_To_MIDI_Drums_morv, BinaryData::Add_Life_To_MIDI_Drums_morvSize },
        { "Bass Bus.morv", "Bass_Bus_morv", BinaryData::Bass_Bus_morv, BinaryData::Bass_Bus_morvSize },
        { "Crunchy.morv", "Crunchy_morv", BinaryData::Crunchy_morv, BinaryData::Crunchy_morvSize },
        { "Drum Bus.morv", "Drum_Bus_morv", BinaryData::Drum_Bus_morv, BinaryData::Drum_Bus_morvSize },
        { "El Puncho.morv", "El_Puncho_morv", BinaryData::El_Puncho_morv, BinaryData::El_Puncho_morvSize },
        { "Make It Crunchy.morv", "Make_It_Crunchy_morv", BinaryData::Make_It_Crunchy_morv, BinaryData::Make_It_Crunchy_morvSize },
        { "Make That Kick Slap.morv", "Make_That_Kick_Slap_morv", BinaryData::Make_That_Kick_Slap_morv, BinaryData::Make_That_Kick_Slap_morvSize },
        { "Mix Bus Light Push.morv", "Mix_Bus_Light_Push_morv", BinaryData::Mix_Bus_Light_Push_morv, BinaryData::Mix_Bus_Light_Push_morvSize },
        { "Mix Bus Magic.morv", "Mix_Bus_Magic_morv", BinaryData::Mix_Bus_Magic_morv, BinaryData::Mix_Bus_Magic_morvSize },
        { "Old Radio.morv", "Old_Radio_morv", BinaryData::Old_Radio_morv, BinaryData::Old_Radio_morvSize },
        { "Overheads Shine.morv", "Overheads_Shine_morv", BinaryData::Overheads_Shine_morv, BinaryData::Overheads_Shine_morvSize },
        { "VELT Rooms.morv", "VELT_Rooms_morv", BinaryData::VELT_Rooms_morv, BinaryData::VELT_Rooms_morvSize },
        { "Pump It.morv", "Pump_It_morv", BinaryData::Pump_It_morv, BinaryData::Pump_It_morvSize },
        { "Snare Sample To Organic.morv", "Snare_Sample_To_Organic_morv", BinaryData::Snare_Sample_To_Organic_morv, BinaryData::Snare_Sample_To_Organic_morvSize },
        { "Tape Crunch.morv", "Tape_Crunch_morv", BinaryData::Tape_Crunch_morv, BinaryData::Tape_Crunch_morvSize },
        { "Vox Starting Point.morv", "Vox_Starting_Point_morv", BinaryData::Vox_Starting_Point_morv, BinaryData::Vox_Starting_Point_morvSize },
        { "Warm Vox.morv", "Warm_Vox_morv", BinaryData::Warm_Vox_morv, BinaryData::Warm_Vox_morvSize },
        { "What A Kick.morv", "What_A_Kick_morv", BinaryData::What_A_Kick_morv, BinaryData::What_A_Kick_morvSize },
    };
    return list;
}

// expectedSize pins each font's byte count, and family is the name the loaded typeface must
// report.
struct FontResource
{
    Resource resource;
    int expectedSize;
    const char* family;
};

const std::vector<FontResource>& fonts()
{
    static const std::vector<FontResource> list {
        { { "MontserratMedium.ttf", "MontserratMedium_ttf", BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize }, 330872, "Montserrat" },
        { { "MontserratBold.ttf", "MontserratBold_ttf", BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize }, 335788, "Montserrat" },
        { { "MontserratLight.ttf", "MontserratLight_ttf", BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize }, 330888, "Montserrat" },
        { { "JostBlack.ttf", "JostBlack_ttf", BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize }, 61692, "Jost" },
    };
    return list;
}

// width and height are checked against both the PNG header bytes and the decoded image; knobCap
// sends each image to either the opaque-background test or the knob-cap test.
struct ImageResource
{
    Resource resource;
    int width, height;
    bool knobCap;
};

const std::vector<ImageResource>& images()
{
    static const std::vector<ImageResource> list {
        { { "VELT_BG.png", "VELT_BG_png", BinaryData::VELT_BG_png, BinaryData::VELT_BG_pngSize }, 1504, 1216, false },
        { { "VELT_BG_VELTTER.png", "VELT_BG_VELTTER_png", BinaryData::VELT_BG_VELTTER_png, BinaryData::VELT_BG_VELTTER_pngSize }, 1504, 1216, false },
        { { "VELT_BG_CLEAN.png", "VELT_BG_CLEAN_png", BinaryData::VELT_BG_CLEAN_png, BinaryData::VELT_BG_CLEAN_pngSize }, 1504, 1216, false },
        { { "VELT_Knob_Pink.png", "VELT_Knob_Pink_png", BinaryData::VELT_Knob_Pink_png, BinaryData::VELT_Knob_Pink_pngSize }, 256, 256, true },
        { { "VELT_Knob_Red.png", "VELT_Knob_Red_png", BinaryData::VELT_Knob_Red_png, BinaryData::VELT_Knob_Red_pngSize }, 256, 256, true },
        { { "VELT_Knob_Orange.png", "VELT_Knob_Orange_png", BinaryData::VELT_Knob_Orange_png, BinaryData::VELT_Knob_Orange_pngSize }, 256, 256, true },
        { { "VELT_Knob_Green.png", "VELT_Knob_Green_png", BinaryData::VELT_Knob_Green_png, BinaryData::VELT_Knob_Green_pngSize }, 256, 256, true },
        { { "VELT_Knob_Yellow.png", "VELT_Knob_Yellow_png", BinaryData::VELT_Knob_Yellow_png, BinaryData::VELT_Knob_Yellow_pngSize }, 256, 256, true },
        { { "VELT_Knob_Blue.png", "VELT_Knob_Blue_png", BinaryData::VELT_Knob_Blue_png, BinaryData::VELT_Knob_Blue_pngSize }, 256, 256, true },
        { { "VELT_Knob_Black.png", "VELT_Knob_Black_png", BinaryData::VELT_Knob_Black_png, BinaryData::VELT_Knob_Black_pngSize }, 128, 128, true },
        { { "VELT_Knob_White.png", "VELT_Knob_White_png", BinaryData::VELT_Knob_White_png, BinaryData::VELT_Knob_White_pngSize }, 128, 128, true },
    };
    return list;
}

std::vector<Resource> allResources()
{
    // Presets, then fonts, then images, as one flat list for the naming and lookup checks.
    std::vector<Resource> all (factoryPresets());
    for (const auto& f : fonts())
        all.push_back (f.resource);
    for (const auto& i : images())
        all.push_back (i.resource);
    return all;
}

// Largest difference of any channel between two colours.
int colourDistance (juce::Colour a, juce::Colour b)
{
    // Alpha counts like any colour channel; (10, 20, 30, 255) against (12, 15, 30, 255) gives 5.
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

// The pixel at `radius` (a fraction of the image size) from the centre, at `degrees`
// clockwise from 12 o'clock.
juce::Colour pixelAt (const juce::Image& image, float radius, float degrees)
{
    // The width serves for both axes, so the image is taken to be square, as every knob cap is.
    const float size = (float) image.getWidth();
    const float a = juce::degreesToRadians (degrees);
    // On a 256-pixel image at radius 0.35 and 90 degrees, x = 128 + 89.6 = 217.6 and y = 128, read
    // at (218, 128); at 0 degrees y = 128 - 89.6, read at row 38.
    const float x = size * 0.5f + radius * size * std::sin (a);
    const float y = size * 0.5f - radius * size * std::cos (a);
    return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
}

// The lookup's hash: h = 31 h + b over the name's bytes, each byte taken as a signed char.
std::uint32_t nameHash (const char* name)
{
    std::uint32_t h = 0;
    for (; *name != 0; ++name)
        h = 31u * h + (std::uint32_t) (std::int32_t) (signed char) *name;
    return h;
}

// The naming rule: every character that is not an ASCII letter or digit becomes "_", and a
// name that would start with a digit gets a leading "_".
std::string resourceNameFor (const std::string& fileName)
{
    std::string name;
    for (char c : fileName)
        name += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? c : '_';
    // The empty check keeps an empty file name from indexing name[0].
    if (! name.empty() && name[0] >= '0' && name[0] <= '9')
        name = "_" + name;
    return name;
}

std::string presetText (const Resource& r)
{
    // The stored size is used rather than a terminator, so any byte, NUL included, is kept for the
    // layout checks to see.
    return std::string (r.data, (size_t) r.size);
}

std::vector<std::string> splitLines (const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\nb\n" gives "a", "b" and an empty last element; text without a final LF leaves its tail
    // as the last element instead.
    for (size_t nl; (nl = text.find ('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back (text.substr (start, nl - start));
    lines.push_back (text.substr (start)); // what follows the last LF
    return lines;
}

// The twenty parameter IDs in alphabetical order, with the decimals each value carries.
const std::vector<std::pair<std::string, int>>& paramLines()
{
    // Order and count must match the parameter lines of every preset, since parsePresetLayout
    // matches entry i with lines[3 + i].
    static const std::vector<std::pair<std::string, int>> ids {
        { "autoGainOn", 1 }, { "bypassOn", 1 }, { "clarityOn", 1 }, { "cleanMode", 1 },
        { "clipMode", 1 }, { "depthGain", 2 }, { "fetMix", 2 }, { "globalMix", 1 },
        { "highCutFreq", 1 }, { "inputGain", 2 }, { "lowCutFreq", 1 }, { "neveMix", 2 },
        { "outputGain", 2 }, { "outputHpf", 1 }, { "outputLpf", 1 }, { "sslMix", 2 },
        { "tapeMix", 2 }, { "toneTilt", 2 }, { "tubeMix", 2 }, { "ureiMix", 2 },
    };
    return ids;
}

// True when `v` is an optional minus, one or more digits, a point and exactly `decimals` digits.
bool hasDecimalFormat (const std::string& v, int decimals)
{
    // "-10.76" with 2 decimals passes; "8.1" fails on the fraction length, while "100" and ".5"
    // fail because a point is missing or no digit comes before it.
    size_t i = (! v.empty() && v[0] == '-') ? 1 : 0;
    const size_t intStart = i;
    while (i < v.size() && std::isdigit ((unsigned char) v[i]))
        ++i;
    if (i == intStart || i >= v.size() || v[i] != '.')
        return false;
    const auto fraction = v.substr (i + 1);
    if ((int) fraction.size() != decimals)
        return false;
    for (char c : fraction)
        if (! std::isdigit ((unsigned char) c))
            return false;
    return true;
}

// Parses a preset text into id -> value text, failing the test on any layout deviation.
std::map<std::string, std::string> parsePresetLayout (const Resource& r)
{
    std::map<std::string, std::string> values;
    const auto lines = splitLines (presetText (r));

    // 24 lines, then the empty remainder after the final LF.
    EXPECT_EQ (lines.size(), 25u) << r.fileName;
    // Returns an empty map early, so the callers' size checks fail instead of the indexing below
    // running past the end.
    if (lines.size() != 25u)
        return values;

    EXPECT_EQ (lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>") << r.fileName;
    EXPECT_EQ (lines[1], "") << r.fileName;
    EXPECT_EQ (lines[2], "<VeltraneParamsV2 filterOffSentinelsVersion=\"1\">") << r.fileName;
    EXPECT_EQ (lines[23], "</VeltraneParamsV2>") << r.fileName;
    EXPECT_EQ (lines[24], "") << r.fileName << " must end with one LF";

    for (size_t i = 0; i < paramLines().size(); ++i)
    {
        const auto& [id, decimals] = paramLines()[i];
        // Entry i must sit at lines[3 + i], which holds the file's parameters to alphabetical
        // order; messages report i + 4, the one-based line number in the file.
        const auto& line = lines[3 + i];
        const std::string prefix = "  <PARAM id=\"" + id + "\" value=\"";
        const std::string suffix = "\"/>";
        // The substr offsets below take it for granted that the line holds both prefix and suffix;
        // a shorter line is reported and skipped, so its id is absent from the map.
        if (line.size() < prefix.size() + suffix.size())
        {
            ADD_FAILURE() << r.fileName << ": short line " << line;
            continue;
        }
        EXPECT_EQ (line.substr (0, prefix.size()), prefix) << r.fileName << " line " << (i + 4);
        EXPECT_EQ (line.substr (line.size() - suffix.size()), suffix) << r.fileName << " line " << (i + 4);
        // The value is whatever lies between the prefix and suffix lengths even when those did not
        // match; such mismatches are already reported above.
        const auto value = line.substr (prefix.size(), line.size() - prefix.size() - suffix.size());
        EXPECT_TRUE (hasDecimalFormat (value, decimals))
            << r.fileName << ": " << id << "=\"" << value << "\" wants " << decimals << " decimals";
        values[id] = value;
    }
    return values;
}

// Finds a preset by file name; an unknown name throws, which GoogleTest reports as a failure of
// the calling test.
const Resource& presetNamed (const std::string& fileName)
{
    for (const auto& p : factoryPresets())
        if (fileName == p.fileName)
            return p;
    throw std::runtime_error ("no preset " + fileName);
}
} // namespace

TEST (EmbeddedResources, LookupFindsResourceNamesOnly)
{
    // Exact resource names hit; a file name, a trailing space, a changed case or a missing leading
    // underscore each miss and must give null and size 0.
    struct Case { const char* name; const char* expectedData; int expectedSize; };
    const Case cases[] = {
        { "Default_morv", BinaryData::Default_morv, BinaryData::Default_morvSize },
        { "Default.morv", nullptr, 0 },               // the file name is not a resource name
        { "Default_morv ", nullptr, 0 },
        { "default_morv", nullptr, 0 },
        { "", nullptr, 0 },
        { "_666_morv", BinaryData::_666_morv, BinaryData::_666_morvSize },
        { "666_morv", nullptr, 0 },
        { "666.morv", nullptr, 0 },
        { "VELT_Rooms_morv", BinaryData::VELT_Rooms_morv, BinaryData::VELT_Rooms_morvSize },
        { "VELT Rooms.morv", nullptr, 0 },
        { "VELT Rooms_morv", nullptr, 0 },
        { "JostBlack_ttf", BinaryData::JostBlack_ttf, 61692 },
        { "JostBlack.ttf", nullptr, 0 },
        { "VELT_Knob_White_png", BinaryData::VELT_Knob_White_png, BinaryData::VELT_Knob_White_pngSize },
        { "VELT_Knob_White.png", nullptr, 0 },
    };
    for (const auto& c : cases)
    {
        // size starts at -1, so a miss has to write 0 itself.
        int size = -1;
        const char* data = BinaryData::getNamedResource (c.name, size);
        EXPECT_EQ (data, c.expectedData) << '"' << c.name << '"';
        EXPECT_EQ (size, c.expectedSize) << '"' << c.name << '"';
    }

    // Starting at 12345 shows that a null name also sets size to 0, besides returning null.
    int size = 12345;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, LookupGoesByHashAlone)
{
    // Raising the next-to-last byte by one and lowering the last by 31 keeps h = 31 h + b, so
    // this name hashes like "Default_morv"; the lookup compares hashes only and finds it.
    const char* collision = "Default_mosW";
    // ASSERT guards the premise: if the two names stopped colliding, the lookup result below would
    // prove nothing.
    ASSERT_EQ (nameHash (collision), nameHash ("Default_morv"));
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (collision, size), BinaryData::Default_morv);
    EXPECT_EQ (size, BinaryData::Default_morvSize);
}

TEST (EmbeddedResources, EveryResourceIsNamedByTheRuleAndFoundByItsName)
{
    const auto all = allResources();
    std::set<std::uint32_t> hashes;
    std::set<std::string> expectedNames;

    for (const auto& r : all)
    {
        EXPECT_EQ (resourceNameFor (r.fileName), r.resourceName) << r.fileName;
        // Distinct hashes matter because the lookup compares hashes only: of two resources sharing
        // one, only one could be found by name.
        EXPECT_TRUE (hashes.insert (nameHash (r.resourceName)).second) << "hash clash: " << r.resourceName;
        expectedNames.insert (r.resourceName);

        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (r.resourceName, size), r.data) << r.resourceName;
        EXPECT_EQ (size, r.size) << r.resourceName;
        EXPECT_GT (r.size, 0) << r.resourceName;
        // The reverse lookup must give back the file name that the naming rule was applied to.
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.resourceName), r.fileName);
    }

    // Nothing embedded beyond the list above, and nothing missing from it.
    std::set<std::string> embedded;
    // Comparing sets catches both an embedded resource missing from the lists here and a listed
    // one missing from the build.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        embedded.insert (BinaryData::namedResourceList[i]);
    EXPECT_EQ (embedded, expectedNames);
}

TEST (EmbeddedResources, EveryPresetHasTheExactLayout)
{
    ASSERT_EQ (factoryPresets().size(), 21u);

    for (const auto& p : factoryPresets())
    {
        SCOPED_TRACE (p.fileName);
        const auto text = presetText (p);

        // The size counts the final LF and nothing after it; LF only, plain ASCII.
        ASSERT_GT (p.size, 0);
        EXPECT_EQ (p.data[p.size - 1], '\n');
        // CR, NUL and tab are each refused, leaving LF line ends and space indentation only.
        EXPECT_EQ (text.find ('\r'), std::string::npos);
        EXPECT_EQ (text.find ('\0'), std::string::npos);
        EXPECT_EQ (text.find ('\t'), std::string::npos);

        const auto values = parsePresetLayout (p);
        // parsePresetLayout adds one entry per parameter line it could read, so 20 means every
        // line was read.
        ASSERT_EQ (values.size(), 20u);

        // Values every factory preset shares.
        EXPECT_EQ (values.at ("bypassOn"), "0.0");
        EXPECT_EQ (values.at ("inputGain"), "0.00");
        EXPECT_EQ (values.at ("autoGainOn"), "0.0");
        EXPECT_EQ (values.at ("globalMix"), "100.0");

        // Choices and switches are whole indices within their ranges.
        EXPECT_TRUE (values.at ("cleanMode") == "0.0" || values.at ("cleanMode") == "1.0" || values.at ("cleanMode") == "2.0");
        EXPECT_TRUE (values.at ("clipMode") == "0.0" || values.at ("clipMode") == "1.0" || values.at ("clipMode") == "2.0");
        EXPECT_TRUE (values.at ("clarityOn") == "0.0" || values.at ("clarityOn") == "1.0");

        // The XML reader sees the same twenty parameters.
        auto xml = juce::parseXML (juce::String::fromUTF8 (p.data, p.size));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("VeltraneParamsV2"));
        EXPECT_EQ (xml->getIntAttribute ("filterOffSentinelsVersion"), 1);
        EXPECT_EQ (xml->getNumChildElements(), 20);
    }
}

TEST (EmbeddedResources, PresetValuesAsWritten)
{
    // Values are compared as text, so the number of decimals matters as well as the value.
    struct Case { const char* file; const char* id; const char* value; };
    const Case cases[] = {
        { "Crunchy.morv", "outputGain", "-4.27" },
        { "Crunchy.morv", "toneTilt", "8.10" },
        { "Crunchy.morv", "lowCutFreq", "181.0" },
        { "El Puncho.morv", "outputGain", "-10.76" },
        { "El Puncho.morv", "sslMix", "100.00" },
        { "666.morv", "depthGain", "6.66" },
        { "666.morv", "cleanMode", "1.0" },
        { "666.morv", "clipMode", "2.0" },
        { "Mix Bus Magic.morv", "outputHpf", "30.0" },
        { "Mix Bus Magic.morv", "outputLpf", "18000.0" },
        { "Old Radio.morv", "highCutFreq", "2781.0" },
        { "Old Radio.morv", "tapeMix", "67.21" },
        { "VELT Rooms.morv", "tubeMix", "0.71" },
        { "VELT Rooms.morv", "highCutFreq", "4743.0" },
        { "Vox Starting Point.morv", "depthGain", "-2.40" },
        { "Tape Crunch.morv", "highCutFreq", "11001.0" },
        { "Tape Crunch.morv", "tapeMix", "100.00" },
        { "Drum Bus.morv", "cleanMode", "2.0" },
        { "What A Kick.morv", "clarityOn", "1.0" },
        { "Pump It.morv", "fetMix", "100.00" },
    };
    for (const auto& c : cases)
    {
        const auto values = parsePresetLayout (presetNamed (c.file));
        ASSERT_EQ (values.count (c.id), 1u) << c.file << " " << c.id;
        EXPECT_EQ (values.at (c.id), c.value) << c.file << " " << c.id;
    }
}

TEST (EmbeddedResources, DefaultPresetHoldsTheParameterDefaults)
{
    MorvVeltraneAudioProcessor processor;
    const auto values = parsePresetLayout (presetNamed ("Default.morv"));
    ASSERT_EQ (values.size(), 20u);

    int checked = 0;
    // Each parameter the processor registers must be ranged and present in the preset, and its
    // default, mapped from the 0-1 range to its real value, must match the preset's within 0.001.
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID().toStdString();
        ASSERT_EQ (values.count (id), 1u) << id;
        const float def = ranged->convertFrom0to1 (ranged->getDefaultValue());
        EXPECT_NEAR (std::stod (values.at (id)), (double) def, 1.0e-3) << id;
        ++checked;
    }
    // Twenty checked against twenty distinct preset ids means the processor has no parameter the
    // preset lacks, and the preset none the processor lacks.
    EXPECT_EQ (checked, 20);
}

TEST (EmbeddedResources, FontsHaveTheirSizesAndLoad)
{
    for (const auto& f : fonts())
    {
        EXPECT_EQ (f.resource.size, f.expectedSize) << f.resource.fileName;
        // Loading from memory shows the bytes make a usable font; the reported family ties each
        // file to its typeface.
        auto typeface = juce::Typeface::createSystemTypefaceFor (f.resource.data, (size_t) f.resource.size);
        ASSERT_NE (typeface, nullptr) << f.resource.fileName;
        EXPECT_EQ (typeface->getName(), juce::String (f.family)) << f.resource.fileName;
    }
}

TEST (EmbeddedResources, ImagesAreEightBitRgbaPngsOfTheirSizes)
{
    // Eleven images: three backgrounds and eight knob caps.
    ASSERT_EQ (images().size(), 11u);
    juce::PNGImageFormat png;

    for (const auto& img : images())
    {
        SCOPED_TRACE (img.resource.fileName);
        const auto* bytes = reinterpret_cast<const unsigned char*> (img.resource.data);

        // Signature, then the IHDR chunk: width, height, bit depth 8, colour type 6 (RGBA).
        ASSERT_GT (img.resource.size, 33);
        // The size check above covers the signature plus the whole IHDR chunk with its CRC, 8 + 4
        // + 4 + 13 + 4 = 33 bytes, before any byte is read.
        const unsigned char signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        EXPECT_EQ (std::memcmp (bytes, signature, sizeof (signature)), 0);
        EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
        // Reads four bytes big-endian, as PNG stores integers. IHDR data starts at byte 16, after
        // 8 signature bytes, a 4-byte length and the 4-byte type; width is at 16, height at 20,
        // bit depth at 24 and colour type at 25.
        auto be32 = [bytes] (int at) { return (int) ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]); };
        EXPECT_EQ (be32 (16), img.width);
        EXPECT_EQ (be32 (20), img.height);
        EXPECT_EQ ((int) bytes[24], 8) << "bit depth";
        EXPECT_EQ ((int) bytes[25], 6) << "colour type";

        // false: the stream reads the embedded bytes in place, without a copy.
        juce::MemoryInputStream in (img.resource.data, (size_t) img.resource.size, false);
        ASSERT_TRUE (png.canUnderstand (in));
        // canUnderstand reads the header and moves the stream, so it is rewound before decoding.
        in.setPosition (0);
        const auto image = png.decodeImage (in);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), img.width);
        EXPECT_EQ (image.getHeight(), img.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

TEST (EmbeddedResources, BackgroundsAreOpaqueEverywhere)
{
    // The editor draws its background image without filling anything under it first.
    for (const auto& img : images())
    {
        // Knob caps are round on a transparent ground and are left to the next test.
        if (img.knobCap)
            continue;
        SCOPED_TRACE (img.resource.fileName);
        const auto image = juce::ImageFileFormat::loadFrom (img.resource.data, (size_t) img.resource.size);
        ASSERT_TRUE (image.isValid());
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        // Every pixel is checked rather than a sample, so a single translucent pixel anywhere
        // fails the image.
        int translucent = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                translucent += bitmap.getPixelColour (x, y).getAlpha() != 255 ? 1 : 0;
        EXPECT_EQ (translucent, 0);
    }
}

TEST (EmbeddedResources, KnobCapsAreRoundWithThePointerAtTwelve)
{
    for (const auto& img : images())
    {
        if (! img.knobCap)
            continue;
        SCOPED_TRACE (img.resource.fileName);
        const auto image = juce::ImageFileFormat::loadFrom (img.resource.data, (size_t) img.resource.size);
        ASSERT_TRUE (image.isValid());
        // The caps are square, so the width serves as both sides. For n = 256 the point (n / 8, n
        // / 8) = (32, 32) lies about 136 pixels from the centre, outside the 128-pixel circle, and
        // must be transparent.
        const int n = image.getWidth();

        // Transparent outside the circle (the corners), opaque inside.
        for (auto corner : { juce::Point<int> (0, 0), { n - 1, 0 }, { 0, n - 1 }, { n - 1, n - 1 }, { n / 8, n / 8 } })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();
        EXPECT_EQ (image.getPixelAt (n / 2, n / 2).getAlpha(), 255);
        // Twelve samples every 30 degrees at 0.35 of the size, 89.6 pixels out on a 256-pixel cap,
        // must all be fully opaque.
        for (float degrees = 0.0f; degrees < 360.0f; degrees += 30.0f)
            EXPECT_EQ (pixelAt (image, 0.35f, degrees).getAlpha(), 255) << degrees;

        // Mirror-symmetric about the vertical axis: the pointer lies on it.
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        int worst = 0;
        // Each pixel in the left half is compared with its mirror in the right half; for n = 256,
        // x = 0 pairs with x = 255.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n / 2; ++x)
                worst = juce::jmax (worst, colourDistance (bitmap.getPixelColour (x, y), bitmap.getPixelColour (n - 1 - x, y)));
        EXPECT_LE (worst, 16); // anti-aliasing is not exactly mirror-symmetric

        // The pointer stands out from its surroundings at 12 o'clock; at 6 o'clock the cap
        // looks the same as beside it, so the pointer is at the top.
        for (float r : { 0.22f, 0.3f, 0.42f })
        {
            // At each of three radii, the 12 o'clock pixel is compared with the one 30 degrees
            // clockwise of it, and the 6 o'clock pixel with the one at 150 degrees.
            EXPECT_GE (colourDistance (pixelAt (image, r, 0.0f), pixelAt (image, r, 30.0f)), 80) << "top, r " << r;
            EXPECT_LE (colourDistance (pixelAt (image, r, 180.0f), pixelAt (image, r, 150.0f)), 12) << "bottom, r " << r;
        }
    }
}
