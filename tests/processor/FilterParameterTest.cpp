/*
 * Checks the two low-cut and two high-cut frequency parameters through every path a host or user
 * takes: normalised values, snapping, displayed text, typed text, sanitising and DSP frequency. A
 * low-cut is OFF at 0 Hz, at the bottom of its normalised range. A high-cut is OFF at 20001 Hz, at
 * the top of its range. In between, values snap to whole hertz from 10 to 20000. Below
 * kFilterOffZone in normalised terms, or above 1 minus it, a parameter reads as OFF.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Used to check that sanitising, text and DSP frequency all treat NaN as OFF, or as the OFF end's
// cutoff.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// The four filter parameters as the host reaches them: every value it sets or reads goes
// through the normalised form and the snap.
class FilterParameters : public ::testing::Test
{
protected:
    // Each test gets a fresh processor, so values set in one test do not carry into the next.
    MorvVeltraneAudioProcessor processor;

    // Throws for an unknown id, so a renamed parameter fails the test instead of dereferencing
    // null.
    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        if (p == nullptr)
            throw std::runtime_error ("missing parameter");
        return *p;
    }

    // The ids are grouped by which end holds OFF: the bottom for low-cuts, the top for high-cuts.
    static constexpr const char* lowCutIds[] = { ParamIDs::lowCutFreq, ParamIDs::outputHpf };
    static constexpr const char* highCutIds[] = { ParamIDs::highCutFreq, ParamIDs::outputLpf };
};
} // namespace

TEST_F (FilterParameters, EveryWholeFrequencyRoundTripsAndOffStaysOff)
{
    for (auto* id : { ParamIDs::lowCutFreq, ParamIDs::highCutFreq, ParamIDs::outputHpf, ParamIDs::outputLpf })
    {
        SCOPED_TRACE (id);
        auto& p = param (id);
        int failures = 0;
        // Every whole hertz must come back exactly after a trip to normalised and back. Reporting
        // stops after five failures so one broken parameter does not flood the output.
        for (int hz = 10; hz <= 20000 && failures < 5; ++hz)
        {
            const auto back = p.convertFrom0to1 (p.convertTo0to1 ((float) hz));
            if (back != (float) hz)
            {
                ++failures;
                ADD_FAILURE() << hz << " Hz came back as " << back;
            }
        }

        const bool isLowCut = isLowCutParamId (id);
        const auto off = isLowCut ? kLowCutOffValue : kHighCutOffValue;
        // Both OFF values map to the OFF end, the other end gives the range limit, and the default
        // is OFF in every case.
        EXPECT_EQ (p.convertTo0to1 (off), isLowCut ? 0.0f : 1.0f);
        EXPECT_EQ (p.convertFrom0to1 (0.0f), isLowCut ? off : 10.0f);
        EXPECT_EQ (p.convertFrom0to1 (1.0f), isLowCut ? 20000.0f : off);
        EXPECT_EQ (p.getDefaultValue(), isLowCut ? 0.0f : 1.0f);
    }
}

TEST_F (FilterParameters, EdgeFrequenciesHoldThroughHostAndTypedValues)
{
    // The lowest low-cut and the highest high-cut sit exactly on the edge of the OFF zone;
    // setting them, as a host or a typed value does, must keep them on.
    struct Case { const char* id; const char* typed; float hz; };
    const Case cases[] = {
        { ParamIDs::lowCutFreq, "10", 10.0f },
        { ParamIDs::outputHpf, "10", 10.0f },
        { ParamIDs::highCutFreq, "20000", 20000.0f },
        { ParamIDs::outputLpf, "20000", 20000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = param (c.id);
        // getValueForText followed by setValueNotifyingHost is the typed-entry path. 10 Hz and
        // 20000 Hz must be stored as themselves and not fall into OFF.
        p.setValueNotifyingHost (p.getValueForText (c.typed));
        EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (c.id)->load(), c.hz);
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String (c.typed));

        p.setValueNotifyingHost (p.getDefaultValue());
        EXPECT_EQ (p.getCurrentValueAsText(), "OFF");
        // Going to OFF first and back through convertTo0to1, as automation does, must also land on
        // the edge frequency.
        p.setValueNotifyingHost (p.convertTo0to1 (c.hz));
        EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (c.id)->load(), c.hz);
    }
}

TEST_F (FilterParameters, NormalisedEdgesMapToTheExpectedFrequencies)
{
    struct Case { float q; float hz; };
    // Low-cut: q below kFilterOffZone gives 0 (OFF), and kFilterOffZone itself gives 10. Points
    // 0.51 and 0.755 fix 200 Hz and 2000 Hz, and q outside 0 to 1 is clamped.
    const Case lowCut[] = {
        { 0.0f, 0.0f }, { 0.0199f, 0.0f }, { kFilterOffZone, 10.0f }, { 0.0201f, 10.0f },
        { 0.51f, 200.0f }, { 0.755f, 2000.0f }, { 1.0f, 20000.0f }, { -0.5f, 0.0f }, { 1.5f, 20000.0f },
    };
    // High-cut mirrors this: q from 0 gives 10, and at or just past 1 minus kFilterOffZone the
    // value leaves 20000 for OFF (20001).
    const Case highCut[] = {
        { 0.0f, 10.0f }, { 0.49f, 2000.0f }, { 0.9799f, 19991.0f }, { 1.0f - kFilterOffZone, 20000.0f },
        { 0.9801f, 20001.0f }, { 1.0f, 20001.0f }, { -0.5f, 10.0f }, { 1.5f, 20001.0f },
    };
    auto& low = param (ParamIDs::lowCutFreq);
    for (const auto& c : lowCut)
        EXPECT_EQ (low.convertFrom0to1 (c.q), c.hz) << "low-cut q=" << c.q;
    auto& high = param (ParamIDs::highCutFreq);
    for (const auto& c : highCut)
        EXPECT_EQ (high.convertFrom0to1 (c.q), c.hz) << "high-cut q=" << c.q;

    // And back: the Hz values that define the ranges' shape.
    EXPECT_FLOAT_EQ (low.convertTo0to1 (200.0f), 0.51f);
    EXPECT_EQ (low.convertTo0to1 (10.0f), kFilterOffZone);
    // 9.5 Hz rounds to 10 and stays on, while 9.4 Hz rounds to 9, below the range, and maps to
    // OFF.
    EXPECT_EQ (low.convertTo0to1 (9.5f), kFilterOffZone);
    EXPECT_EQ (low.convertTo0to1 (9.4f), 0.0f);
    EXPECT_EQ (low.convertTo0to1 (0.0f), 0.0f);
    EXPECT_EQ (low.convertTo0to1 (20000.0f), 1.0f);
    EXPECT_EQ (low.convertTo0to1 (30000.0f), 1.0f);

    EXPECT_FLOAT_EQ (high.convertTo0to1 (2000.0f), 0.49f);
    EXPECT_EQ (high.convertTo0to1 (10.0f), 0.0f);
    EXPECT_EQ (high.convertTo0to1 (20000.0f), 1.0f - kFilterOffZone);
    // 20000.4 Hz rounds to 20000 and stays on, while 20000.5 Hz rounds to 20001, which is OFF.
    EXPECT_EQ (high.convertTo0to1 (20000.4f), 1.0f - kFilterOffZone);
    EXPECT_EQ (high.convertTo0to1 (20000.5f), 1.0f);
    EXPECT_EQ (high.convertTo0to1 (20001.0f), 1.0f);
    EXPECT_EQ (high.convertTo0to1 (5.0f), 0.0f);
}

TEST (FilterRanges, StayFiniteAndMonotonicForAnyCentre)
{
    // Centres outside 10..20000 are clamped; a centre of exactly 10 would divide by zero.
    for (const float centre : { 200.0f, 2000.0f, 10.0f, 5.0f, -100.0f, 20000.0f, 1.0e6f })
    {
        SCOPED_TRACE (centre);
        for (const bool isLowCut : { true, false })
        {
            // Ranges are built from arbitrary centres, including out-of-range ones. Each is swept
            // over 10001 steps of q, and every snapped value must be finite, non-decreasing,
            // inside start to end, and map back into 0 to 1.
            const auto range = isLowCut ? makeLowCutRange (centre) : makeHighCutRange (centre);
            // Starting at -1 lets the first value, 0 Hz for a low-cut, pass the non-decreasing
            // check.
            float previous = -1.0f;
            for (int i = 0; i <= 10000; ++i)
            {
                const auto q = (float) i / 10000.0f;
                const auto hz = range.snapToLegalValue (range.convertFrom0to1 (q));
                ASSERT_TRUE (std::isfinite (hz)) << "q=" << q;
                ASSERT_GE (hz, previous) << "q=" << q;
                ASSERT_GE (hz, range.start);
                ASSERT_LE (hz, range.end);
                previous = hz;

                const auto back = range.convertTo0to1 (hz);
                ASSERT_TRUE (std::isfinite (back));
                ASSERT_GE (back, 0.0f);
                ASSERT_LE (back, 1.0f);
            }
        }
    }
}

TEST_F (FilterParameters, ValueTextsShowOffAndWholeHertz)
{
    // nullptr: a value that kind of parameter never holds.
    struct Case { float hz; const char* lowText; const char* highText; };
    // Displayed text rounds halves to even, so 150.5 shows "150" and 151.5 shows "152". At 20000.5
    // a low-cut shows its top value "20000", while a high-cut shows "OFF".
    const Case cases[] = {
        { 0.0f, "OFF", nullptr },
        { 9.4f, "OFF", nullptr },
        { 9.5f, "10", "10" },          // r(9.5) = 10 is on; the shown number rounds ties to even
        { 10.0f, "10", "10" },
        { 150.5f, "150", "150" },
        { 151.5f, "152", "152" },
        { 1234.6f, "1235", "1235" },
        { 20000.0f, "20000", "20000" },
        { 20000.4f, "20000", "20000" },
        { 20000.5f, "20000", "OFF" },
        { 20001.0f, nullptr, "OFF" },
        { notANumber, "OFF", "OFF" },
    };
    for (const auto& c : cases)
    {
        if (c.lowText != nullptr)
        {
            EXPECT_EQ (lowCutValueToText (c.hz), juce::String (c.lowText)) << c.hz;
        }
        if (c.highText != nullptr)
        {
            EXPECT_EQ (highCutValueToText (c.hz), juce::String (c.highText)) << c.hz;
        }
    }

    // The parameters use these functions for what the host displays.
    for (auto* id : lowCutIds)
    {
        // getText must give the same results as the free functions at the OFF ends and at an
        // ordinary frequency.
        EXPECT_EQ (param (id).getText (0.0f, 0), "OFF");
        EXPECT_EQ (param (id).getText (param (id).convertTo0to1 (150.0f), 0), "150");
    }
    for (auto* id : highCutIds)
    {
        EXPECT_EQ (param (id).getText (1.0f, 0), "OFF");
        EXPECT_EQ (param (id).getText (0.0f, 0), "10");
    }
}

TEST_F (FilterParameters, TypedTextSelectsOffOrALegalFrequency)
{
    struct Case { const char* text; float lowCut; float highCut; };
    // "off" in any case with surrounding whitespace selects OFF. Empty text, "offset" and negative
    // numbers land at the low end: 0 (OFF) for a low-cut and 10 for a high-cut. Typed halves round
    // away from zero, so "150.5" gives 151. "25000" clamps a low-cut to 20000 and turns a high-cut
    // OFF.
    const Case cases[] = {
        { "off", 0.0f, 20001.0f },
        { " oFf ", 0.0f, 20001.0f },
        { "OFF\t", 0.0f, 20001.0f },
        { "5", 0.0f, 10.0f },
        { "9.4", 0.0f, 10.0f },
        { "9.5", 10.0f, 10.0f },
        { "10", 10.0f, 10.0f },
        { "1234.6", 1235.0f, 1235.0f },
        { "150.5", 151.0f, 151.0f },
        { "20000.4", 20000.0f, 20000.0f },
        { "20000.5", 20000.0f, 20001.0f },
        { "25000", 20000.0f, 20001.0f },
        { "-300", 0.0f, 10.0f },
        { "", 0.0f, 10.0f },
        { "offset", 0.0f, 10.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.text + "\"");
        EXPECT_EQ (lowCutTextToValue (c.text), c.lowCut);
        EXPECT_EQ (highCutTextToValue (c.text), c.highCut);

        // Through the host's text entry: text -> normalised -> stored value.
        for (auto* id : lowCutIds)
            EXPECT_EQ (param (id).convertFrom0to1 (param (id).getValueForText (c.text)), c.lowCut) << id;
        // The host's text path must store the same value that lowCutTextToValue and
        // highCutTextToValue return directly.
        for (auto* id : highCutIds)
            EXPECT_EQ (param (id).convertFrom0to1 (param (id).getValueForText (c.text)), c.highCut) << id;
    }
}

TEST (FilterValueFunctions, SanitiseAndActivityFollowTheRoundedValue)
{
    struct Case { float v; float lowCut; float highCut; };
    // Values are rounded to whole hertz, halves away from zero, before the range check. Below 10 a
    // low-cut goes OFF and a high-cut clamps to 10; above 20000 a low-cut clamps and a high-cut
    // goes OFF.
    const Case cases[] = {
        { -5.0f, 0.0f, 10.0f },
        { 0.0f, 0.0f, 10.0f },
        { 9.49f, 0.0f, 10.0f },
        { 9.5f, 10.0f, 10.0f },
        { 150.5f, 151.0f, 151.0f }, // halves away from zero, unlike the displayed text
        { 19999.6f, 20000.0f, 20000.0f },
        { 20000.4f, 20000.0f, 20000.0f },
        { 20000.5f, 20000.0f, 20001.0f },
        { 1.0e9f, 20000.0f, 20001.0f },
        { notANumber, 0.0f, 20001.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.v);
        EXPECT_EQ (sanitiseLowCutValue (c.v), c.lowCut);
        EXPECT_EQ (sanitiseHighCutValue (c.v), c.highCut);
        // Activity is true exactly when the sanitised value is not OFF, so 9.5 is active while
        // 9.49 is not.
        EXPECT_EQ (isLowCutActive (c.v), c.lowCut != kLowCutOffValue);
        EXPECT_EQ (isHighCutActive (c.v), c.highCut != kHighCutOffValue);
    }
}

// When OFF or NaN, the DSP frequency is the range end, 10 for a low-cut and 20000 for a high-cut,
// so a filter can still be designed. Other values are rounded and clamped: 500.4 gives 500, and 2
// gives 10.
TEST (FilterValueFunctions, DspFrequencyKeepsAValidCutoffWhenOff)
{
    EXPECT_EQ (lowCutDspFrequency (0.0f), 10.0f);
    EXPECT_EQ (lowCutDspFrequency (notANumber), 10.0f);
    EXPECT_EQ (lowCutDspFrequency (500.4f), 500.0f);
    EXPECT_EQ (lowCutDspFrequency (30000.0f), 20000.0f);
    EXPECT_EQ (highCutDspFrequency (20001.0f), 20000.0f);
    EXPECT_EQ (highCutDspFrequency (notANumber), 20000.0f);
    EXPECT_EQ (highCutDspFrequency (1000.5f), 1001.0f);
    EXPECT_EQ (highCutDspFrequency (2.0f), 10.0f);
}

TEST (FilterValueFunctions, IdTestsAreExactAndCaseSensitive)
{
    struct Case { const char* id; bool lowCut; bool highCut; };
    // Id tests must match exactly: changed case, a trailing space, an empty string or any other id
    // gives false for both kinds.
    const Case cases[] = {
        { "lowCutFreq", true, false },  { "outputHpf", true, false },   { "highCutFreq", false, true },
        { "outputLpf", false, true },   { "LowCutFreq", false, false }, { "lowcutfreq", false, false },
        { "outputHPF", false, false },  { "HighCutFreq", false, false }, { "outputlpf", false, false },
        { "lowCutFreq ", false, false }, { "", false, false },          { "inputGain", false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (isLowCutParamId (c.id), c.lowCut) << c.id;
        EXPECT_EQ (isHighCutParamId (c.id), c.highCut) << c.id;
    }
}
