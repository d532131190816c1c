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
    if (a > 20000.0f)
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

// The audible part of both ranges: a straight line from 10 Hz to the centre over the first
// half, then a logarithmic sweep from the centre to 20 kHz.
float sweepFromProportion (float t, float f) noexcept
{
    if (t <= 0.5f)
        return 10.0f + 2.0f * t * (f - 10.0f);
    return static_cast<float> ((double) f * std::pow ((double) (20000.0f / f), (double) (2.0f * (t - 0.5f))));
}

float proportionFromFrequency (float a, float f) noexcept
{
    if (a <= f)
        return (a - 10.0f) / std::max (f - 10.0f, 0.0001f) * 0.5f;
    const auto g = static_cast<float> (std::log ((double) (a / f)) / std::log ((double) (20000.0f / f)));
    return 0.5f + 0.5f * g;
}
} // namespace

// The OFF tests are strict (q < c, q > 1 - c) so that 10 Hz and 20000 Hz, whose normalised
// forms sit exactly on the zone edges, survive the round trip through the normalised value.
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
                return c + proportionFromFrequency (a, f) * (1.0f - c);
            return juce::jlimit (c, 1.0f, c + proportionFromFrequency (a, f) * (1.0f - c));
        },
        [] (float, float, float v) { return sanitiseLowCutValue (v); });
}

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
            if (a > 20000.0f)
                return 1.0f;
            const auto b = juce::jlimit (10.0f, 20000.0f, a);
            if (b <= f)
                return proportionFromFrequency (b, f) * (1.0f - c);
            return juce::jlimit (0.0f, 1.0f - c, proportionFromFrequency (b, f) * (1.0f - c));
        },
        [] (float, float, float v) { return sanitiseHighCutValue (v); });
}

juce::String lowCutValueToText (float v)
{
    if (roundHalfAway (v) < 10.0f)
        return "OFF";
    return juce::String (juce::roundToInt (v));
}

juce::String highCutValueToText (float v)
{
    if (roundHalfAway (v) > 20000.0f)
        return "OFF";
    return juce::String (juce::roundToInt (v));
}

float lowCutTextToValue (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("off"))
        return kLowCutOffValue;
    const auto a = roundHalfAway (text.getFloatValue());
    if (! (a >= 10.0f))
        return kLowCutOffValue;
    return std::min (a, 20000.0f);
}

float highCutTextToValue (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("off"))
        return kHighCutOffValue;
    const auto a = roundHalfAway (text.getFloatValue());
    if (a > 20000.0f)
        return kHighCutOffValue;
    return juce::jlimit (10.0f, 20000.0f, a);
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
