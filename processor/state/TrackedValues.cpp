/*
 * Decides how each tracked parameter's value is compared for A/B dirty tracking. kindOf picks a
 * display kind from the id, and format renders a real value as text in Text's fixed buffer.
 * quantise snaps a normalised value to what that text shows and maps it back, and match compares
 * two normalised values by their text. The id-based wrappers at the end only add the kindOf and
 * parameter lookup.
 */
#include "processor/state/TrackedValues.h"

#include "processor/Parameters.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace TrackedValues
{
namespace
{
float clampNormalised (float x) noexcept
{
    if (! (x > 0.0f))
        return 0.0f; // negative values and NaN
    return x > 1.0f ? 1.0f : x;
}

Text makeText (const char* s) noexcept
{
    Text t;
    t.length = (int) std::strlen (s);
    std::memcpy (t.chars, s, (size_t) t.length);
    return t;
}

// 48 chars hold any int, so to_chars cannot run out of room here.
Text integerText (int v) noexcept
{
    Text t;
    const auto r = std::to_chars (t.chars, t.chars + sizeof (t.chars), v);
    t.length = (int) (r.ptr - t.chars);
    return t;
}

Text twoDecimalsText (double v) noexcept
{
    Text t;
    const auto r = std::to_chars (t.chars, t.chars + sizeof (t.chars), v, std::chars_format::fixed, 2);
    // A value too large for 48 chars in fixed notation fails here and falls back to the zero text.
    if (r.ec != std::errc())
        return makeText ("0.00");
    t.length = (int) (r.ptr - t.chars);
    // Small negatives such as -0.004 print as -0.00; folding them into 0.00 lets them match
    // +0.001.
    if (t.length == 5 && std::memcmp (t.chars, "-0.00", 5) == 0)
        return makeText ("0.00");
    return t;
}

// The value that the two-decimal text reads back as.
double readTwoDecimals (double v) noexcept
{
    // A round trip through the text: 1.234 prints "1.23" and reads back as 1.23.
    const auto t = twoDecimalsText (v);
    double result = 0.0;
    std::from_chars (t.chars, t.chars + t.length, result);
    return result;
}
} // namespace

bool Text::operator== (const Text& other) const noexcept
{
    return length == other.length && std::memcmp (chars, other.chars, (size_t) length) == 0;
}

Kind kindOf (const juce::String& id) noexcept
{
    if (isLowCutParamId (id))
        return Kind::lowCut;
    if (isHighCutParamId (id))
        return Kind::highCut;
    if (id == ParamIDs::clipMode || id == ParamIDs::autoGainOn || id == ParamIDs::cleanMode
        || id == ParamIDs::clarityOn || id == ParamIDs::globalMix)
        return Kind::wholeNumber;
    return Kind::twoDecimals;
}

Text format (Kind kind, double value) noexcept
{
    switch (kind)
    {
        case Kind::lowCut:
            // Rounding happens first, so 9.6 Hz shows "10" and 9.4 Hz shows OFF.
            return std::round ((float) value) < 10.0f ? makeText ("OFF") : integerText (juce::roundToInt (value));
        case Kind::highCut:
            return std::round ((float) value) > 20000.0f ? makeText ("OFF") : integerText (juce::roundToInt (value));
        case Kind::wholeNumber:
            return integerText (juce::roundToInt (value));
        case Kind::twoDecimals:
            break;
    }
    return twoDecimalsText (value);
}

float quantise (Kind kind, const juce::RangedAudioParameter* parameter, float normalised) noexcept
{
    const auto p = clampNormalised (normalised);
    if (parameter == nullptr)
        return p;

    const auto& range = parameter->getNormalisableRange();
    const auto v = range.convertFrom0to1 (p);
    double q = 0.0;

    switch (kind)
    {
        case Kind::lowCut:
        {
            const auto r = std::round (v);
            // Below 10 Hz snaps to 0 (OFF), and above 20000 Hz snaps to 20000.
            q = r < 10.0f ? 0.0 : (double) juce::jmin (r, 20000.0f);
            break;
        }
        case Kind::highCut:
        {
            const auto r = std::round (v);
            // Above 20000 Hz snaps to 20001 (OFF); below 10 Hz snaps to 10, never to a low-side
            // OFF.
            q = r > 20000.0f ? 20001.0 : (r < 10.0f ? 10.0 : (double) r);
            break;
        }
        case Kind::wholeNumber:
            q = (double) juce::roundToInt (v);
            break;
        case Kind::twoDecimals:
            q = readTwoDecimals ((double) v);
            break;
    }

    // The snapped value is held inside the parameter's range before it is mapped back.
    const auto limited = juce::jlimit (range.start, range.end, (float) q);
    return clampNormalised (range.convertTo0to1 (limited));
}

bool match (Kind kind, const juce::RangedAudioParameter* parameter, float a, float b) noexcept
{
    if (parameter == nullptr)
        return std::abs (a - b) <= 1.0e-6f;

    const auto& range = parameter->getNormalisableRange();
    // For example, the two-decimal values 1.231 and 1.234 both show "1.23" and so match.
    return format (kind, (double) range.convertFrom0to1 (clampNormalised (a)))
        == format (kind, (double) range.convertFrom0to1 (clampNormalised (b)));
}

juce::String formatTrackedValue (const juce::String& id, double value)
{
    return format (kindOf (id), value).toString();
}

float quantiseNormalisedValue (const juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float x)
{
    return quantise (kindOf (id), apvts.getParameter (id), x);
}

bool valuesMatchAsText (const juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float a, float b)
{
    return match (kindOf (id), apvts.getParameter (id), a, b);
}
} // namespace TrackedValues
