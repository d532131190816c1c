#include "processor/Parameters.h"

#include <cmath>

float roundHalfAway (float v) noexcept
{
    return std::round (v);
}

float sanitiseLowCutValue (float v) noexcept
{
    const auto a = roundHalfAway (v);
    if (! (a >= 10.0f))
        return kLowCutOffValue;
    return a > 20000.0f ? 20000.0f : a;
}

float sanitiseHighCutValue (float v) noexcept
{
    const auto a = roundHalfAway (v);
    if (! (a <= 20000.0f)) // NaN counts as OFF, as it does on the low-cut side
        return kHighCutOffValue;
    return a < 10.0f ? 10.0f : a;
}

bool isLowCutActive (float v) noexcept { return roundHalfAway (v) >= 10.0f; }
bool isHighCutActive (float v) noexcept { return roundHalfAway (v) <= 20000.0f; }

float lowCutDspFrequency (float v) noexcept
{
    const auto s = sanitiseLowCutValue (v);
    return s >= 10.0f ? s : 10.0f;
}

float highCutDspFrequency (float v) noexcept
{
    const auto s = sanitiseHighCutValue (v);
    return s <= 20000.0f ? s : 20000.0f;
}

bool isLowCutParamId (const juce::String& id) noexcept
{
    return id == ParamIDs::lowCutFreq || id == ParamIDs::outputHpf;
}

bool isHighCutParamId (const juce::String& id) noexcept
{
    return id == ParamIDs::highCutFreq || id == ParamIDs::outputLpf;
}

namespace
{
float clampCentre (float centre) noexcept
{
    return juce::jlimit (10.0001f, 20000.0f, centre);
}

// Logarithms and powers are taken in double precision from the float operands, then rounded
// back to float, so the mapping is the same on every platform and compiler.
float logRatio (float num, float den) noexcept
{
    return static_cast<float> (std::log ((double) num) / std::log ((double) den));
}

// The audible part of both ranges: a straight line from 10 Hz to the centre f over the first
// half of the travel t, then a logarithmic sweep from the centre to 20 kHz.
float sweepFromProportion (float t, float f) noexcept
{
    if (t <= 0.5f)
        return 10.0f + 2.0f * t * (f - 10.0f);
    return static_cast<float> ((double) f * std::pow ((double) (20000.0f / f), (double) (2.0f * (t - 0.5f))));
}

// Inverse of sweepFromProportion for a in 10..20000, scaled by the audible share (1 - c) of the travel.
float scaledProportionFromFrequency (float a, float f, float c) noexcept
{
    if (a <= f)
        return (a - 10.0f) / std::max (f - 10.0f, 0.0001f) * (1.0f - c) * 0.5f;
    const auto g = logRatio (a / f, 20000.0f / f);
    return (0.5f + 0.5f * g) * (1.0f - c);
}
} // namespace

// Low-cut: the bottom c of the travel is OFF (0 Hz), the rest sweeps 10 Hz .. 20 kHz.
// The OFF test is strict (q < c) so that 10 Hz, whose normalised form is exactly c, survives
// the round trip through the normalised value that every host and preset value takes.
juce::NormalisableRange<float> makeLowCutRange (float centre)
{
    const auto f = clampCentre (centre);
    const auto c = kFilterOffZone;

    return juce::NormalisableRange<float> (
        0.0f,
        20000.0f,
        [f, c] (float, float, float q)
        {
            q = juce::jlimit (0.0f, 1.0f, q);
            if (q < c)
                return kLowCutOffValue;
            return sweepFromProportion ((q - c) / (1.0f - c), f);
        },
        [f, c] (float, float, float v)
        {
            auto a = roundHalfAway (v);
            if (! (a >= 10.0f))
                return 0.0f;
            a = std::min (a, 20000.0f);
            if (a <= f)
                return c + scaledProportionFromFrequency (a, f, c);
            return juce::jlimit (c, 1.0f, c + scaledProportionFromFrequency (a, f, c));
        },
        [] (float, float, float v) { return sanitiseLowCutValue (v); });
}

// High-cut: the top c of the travel is OFF (20001 Hz), the rest sweeps 10 Hz .. 20 kHz.
// The OFF test is strict (q > 1 - c) so that 20000 Hz, whose normalised form is exactly
// 1 - c, survives the round trip.
juce::NormalisableRange<float> makeHighCutRange (float centre)
{
    const auto f = clampCentre (centre);
    const auto c = kFilterOffZone;

    return juce::NormalisableRange<float> (
        10.0f,
        20001.0f,
        [f, c] (float, float, float q)
        {
            q = juce::jlimit (0.0f, 1.0f, q);
            if (q > 1.0f - c)
                return kHighCutOffValue;
            return sweepFromProportion (q / (1.0f - c), f);
        },
        [f, c] (float, float, float v)
        {
            const auto a = roundHalfAway (v);
            if (! (a <= 20000.0f))
                return 1.0f;
            const auto b = juce::jlimit (10.0f, 20000.0f, a);
            if (b <= f)
                return scaledProportionFromFrequency (b, f, c);
            return juce::jlimit (0.0f, 1.0f - c, scaledProportionFromFrequency (b, f, c));
        },
        [] (float, float, float v) { return sanitiseHighCutValue (v); });
}

// The OFF test rounds halves away from zero like the stored values; the number shown is
// rounded with ties to even, as JUCE rounds elsewhere.
juce::String lowCutValueToText (float v)
{
    if (! (roundHalfAway (v) >= 10.0f))
        return "OFF";
    return juce::String (juce::roundToInt (v));
}

juce::String highCutValueToText (float v)
{
    if (! (roundHalfAway (v) <= 20000.0f))
        return "OFF";
    return juce::String (juce::roundToInt (v));
}

// Typed text: "off" in any case, with or without spaces, selects OFF; a number is rounded
// and limited exactly as a stored value would be.
float lowCutTextToValue (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("off"))
        return kLowCutOffValue;
    return sanitiseLowCutValue (text.getFloatValue());
}

float highCutTextToValue (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("off"))
        return kHighCutOffValue;
    return sanitiseHighCutValue (text.getFloatValue());
}

juce::AudioProcessorValueTreeState::ParameterLayout createVeltraneParameterLayout()
{
    using Group = juce::AudioProcessorParameterGroup;
    using Float = juce::AudioParameterFloat;
    using Bool = juce::AudioParameterBool;
    using Choice = juce::AudioParameterChoice;

    auto plain = [] (const char* id, const char* name, float lo, float hi, float def)
    {
        return std::make_unique<Float> (juce::ParameterID { id, 0 }, name,
                                        juce::NormalisableRange<float> (lo, hi, 0.01f), def);
    };

    auto lowCut = [] (const char* id, const char* name)
    {
        return std::make_unique<Float> (juce::ParameterID { id, 1 }, name, makeLowCutRange (200.0f), kLowCutOffValue,
                                        juce::AudioParameterFloatAttributes()
                                            .withStringFromValueFunction ([] (float v, int) { return lowCutValueToText (v); })
                                            .withValueFromStringFunction ([] (const juce::String& t) { return lowCutTextToValue (t); }));
    };

    auto highCut = [] (const char* id, const char* name)
    {
        return std::make_unique<Float> (juce::ParameterID { id, 1 }, name, makeHighCutRange (2000.0f), kHighCutOffValue,
                                        juce::AudioParameterFloatAttributes()
                                            .withStringFromValueFunction ([] (float v, int) { return highCutValueToText (v); })
                                            .withValueFromStringFunction ([] (const juce::String& t) { return highCutTextToValue (t); }));
    };

    auto general = std::make_unique<Group> ("general", "General", "/",
        std::make_unique<Bool> (juce::ParameterID { ParamIDs::bypassOn, 0 }, "Bypass", false),
        plain (ParamIDs::inputGain, "Input", -24.0f, 24.0f, 0.0f),
        plain (ParamIDs::outputGain, "Output", -24.0f, 24.0f, 0.0f));

    auto eq = std::make_unique<Group> ("eq", "EQ", "/",
        plain (ParamIDs::depthGain, "Depth", -24.0f, 24.0f, 0.0f),
        plain (ParamIDs::toneTilt, "Tone", -12.0f, 12.0f, 0.0f),
        lowCut (ParamIDs::lowCutFreq, "Input HPF"),
        highCut (ParamIDs::highCutFreq, "Input LPF"),
        lowCut (ParamIDs::outputHpf, "Output HPF"),
        highCut (ParamIDs::outputLpf, "Output LPF"));

    auto saturations = std::make_unique<Group> ("saturations", "Saturations", "/",
        plain (ParamIDs::fetMix, "FET", 0.0f, 100.0f, 0.0f),
        plain (ParamIDs::tubeMix, "TUBE", 0.0f, 100.0f, 0.0f),
        plain (ParamIDs::tapeMix, "TAPE", 0.0f, 100.0f, 0.0f),
        plain (ParamIDs::ureiMix, "VELT", 0.0f, 100.0f, 0.0f),
        plain (ParamIDs::sslMix, "PUNCH", 0.0f, 100.0f, 0.0f),
        plain (ParamIDs::neveMix, "WARMTH", 0.0f, 100.0f, 0.0f));

    auto advanced = std::make_unique<Group> ("advanced", "Advanced", "/",
        std::make_unique<Bool> (juce::ParameterID { ParamIDs::autoGainOn, 0 }, "Auto Gain", false),
        std::make_unique<Bool> (juce::ParameterID { ParamIDs::clarityOn, 0 }, "Tone Mode", true),
        std::make_unique<Choice> (juce::ParameterID { ParamIDs::cleanMode, 0 }, "Veltrane Mode",
                                  juce::StringArray { "VELT", "VELTTER", "CLEAN" }, 0),
        std::make_unique<Choice> (juce::ParameterID { ParamIDs::clipMode, 0 }, "Limiter Mode",
                                  juce::StringArray { "OFF", "SAFE", "AGGRO" }, 1),
        plain (ParamIDs::globalMix, "Global Mix", 0.0f, 100.0f, 100.0f));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::move (general), std::move (eq), std::move (saturations), std::move (advanced));
    return layout;
}
