/*
 * Checks the processor's parameters as a host sees them, against the table expectedParams, whose
 * row order must match the processor's parameter order, allParameterIds and the raw value
 * pointers. Each test walks the table by index and compares ids, names, ranges, defaults, display
 * text and concrete parameter types. Groups are checked as consecutive slices of the same table,
 * so a new parameter needs a row placed where its group expects it. A fresh processor must sit at
 * its defaults, and the raw-value test then moves each parameter to a range end.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Picks the type checks for a row; lowCut rows default to their minimum and highCut rows to their
// maximum, and both show "OFF" there.
enum class Kind { boolean, plain, lowCut, highCut, choice };

struct ParamRow
{
    const char* id;
    const char* name;
    const char* group;
    Kind kind;
    // Real units, compared exactly with the range ends and with the default after convertFrom0to1.
    float minimum, maximum, defaultValue;
    const char* defaultText;
};

// What the host sees, in the order it sees it.
const ParamRow expectedParams[] = {
    { "bypassOn", "Bypass", "general", Kind::boolean, 0, 1, 0, "Off" },
    { "inputGain", "Input", "general", Kind::plain, -24, 24, 0, "0.00" },
    { "outputGain", "Output", "general", Kind::plain, -24, 24, 0, "0.00" },
    { "depthGain", "Depth", "eq", Kind::plain, -24, 24, 0, "0.00" },
    { "toneTilt", "Tone", "eq", Kind::plain, -12, 12, 0, "0.00" },
    { "lowCutFreq", "Input HPF", "eq", Kind::lowCut, 0, 20000, 0, "OFF" },
    { "highCutFreq", "Input LPF", "eq", Kind::highCut, 10, 20001, 20001, "OFF" },
    { "outputHpf", "Output HPF", "eq", Kind::lowCut, 0, 20000, 0, "OFF" },
    { "outputLpf", "Output LPF", "eq", Kind::highCut, 10, 20001, 20001, "OFF" },
    { "fetMix", "FET", "saturations", Kind::plain, 0, 100, 0, "0.00" },
    { "tubeMix", "TUBE", "saturations", Kind::plain, 0, 100, 0, "0.00" },
    { "tapeMix", "TAPE", "saturations", Kind::plain, 0, 100, 0, "0.00" },
    { "ureiMix", "VELT", "saturations", Kind::plain, 0, 100, 0, "0.00" },
    { "sslMix", "PUNCH", "saturations", Kind::plain, 0, 100, 0, "0.00" },
    { "neveMix", "WARMTH", "saturations", Kind::plain, 0, 100, 0, "0.00" },
    { "autoGainOn", "Auto Gain", "advanced", Kind::boolean, 0, 1, 0, "Off" },
    { "clarityOn", "Tone Mode", "advanced", Kind::boolean, 0, 1, 1, "On" },
    { "cleanMode", "Veltrane Mode", "advanced", Kind::choice, 0, 2, 0, "VELT" },
    { "clipMode", "Limiter Mode", "advanced", Kind::choice, 0, 2, 1, "SAFE" },
    { "globalMix", "Global Mix", "advanced", Kind::plain, 0, 100, 100, "100.00" },
};

class ParameterLayout : public ::testing::Test
{
protected:
    MorvVeltraneAudioProcessor processor;

    // Looks a parameter up by its position in the host list and throws rather than handing back
    // null, so a non-ranged parameter fails the test instead of crashing it; index must be below
    // kNumParams.
    juce::RangedAudioParameter& param (int index)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        if (p == nullptr)
            throw std::runtime_error ("parameter is not ranged");
        return *p;
    }
};
} // namespace

TEST_F (ParameterLayout, HostSeesTwentyParametersWithIdsNamesVersionHintsAndDefaults)
{
    // Ties the table length to kNumParams at compile time, so a parameter added without a row
    // stops the build.
    static_assert (std::size (expectedParams) == kNumParams);
    ASSERT_EQ (processor.getParameters().size(), kNumParams);

    for (int i = 0; i < kNumParams; ++i)
    {
        const auto& row = expectedParams[i];
        SCOPED_TRACE (row.id);
        auto& p = param (i);

        EXPECT_EQ (p.getParameterID(), juce::String (row.id));
        EXPECT_EQ (juce::String (allParameterIds[(size_t) i]), juce::String (row.id));
        EXPECT_EQ (p.getName (100), juce::String (row.name));
        EXPECT_TRUE (p.isAutomatable());

        const bool isFilter = row.kind == Kind::lowCut || row.kind == Kind::highCut;
        // Only the filter frequency parameters carry version hint 1; all others carry 0.
        EXPECT_EQ (p.getVersionHint(), isFilter ? 1 : 0);

        const auto& range = p.getNormalisableRange();
        EXPECT_EQ (range.start, row.minimum);
        EXPECT_EQ (range.end, row.maximum);
        EXPECT_EQ (p.convertFrom0to1 (p.getDefaultValue()), row.defaultValue);
        // Checking the current value as well as the default catches a constructor that moves a
        // parameter away from its default.
        EXPECT_EQ (p.convertFrom0to1 (p.getValue()), row.defaultValue);
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String (row.defaultText));

        switch (row.kind)
        {
            case Kind::boolean: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&p), nullptr); break;
            case Kind::choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (&p), nullptr); break;
            case Kind::plain:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr);
                // A 0.01 step matches the two-decimal text the plain floats show.
                EXPECT_FLOAT_EQ (range.interval, 0.01f);
                EXPECT_EQ (range.skew, 1.0f);
                break;
            case Kind::lowCut:
            // Filter parameters are only type-checked here; their interval and skew are left free.
            case Kind::highCut: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr); break;
        }
    }
}

TEST_F (ParameterLayout, FourGroupsInOrderHoldTheirParametersInOrder)
{
    // first and count cut a slice out of expectedParams, e.g. eq starts at 3 and holds 6 rows,
    // ending at outputLpf (index 8).
    struct GroupRow { const char* id; const char* name; int first, count; };
    const GroupRow groups[] = {
        { "general", "General", 0, 3 },
        { "eq", "EQ", 3, 6 },
        { "saturations", "Saturations", 9, 6 },
        { "advanced", "Advanced", 15, 5 },
    };

    // The host's view of the groups.
    const auto subgroups = processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (subgroups.size(), 4);

    for (int g = 0; g < 4; ++g)
    {
        SCOPED_TRACE (groups[g].id);
        const auto* group = subgroups[g];
        EXPECT_EQ (group->getID(), juce::String (groups[g].id));
        EXPECT_EQ (group->getName(), juce::String (groups[g].name));
        EXPECT_EQ (group->getSeparator(), juce::String ("/"));
        // Groups are flat: none holds a subgroup.
        EXPECT_TRUE (group->getSubgroups (false).isEmpty());

        const auto members = group->getParameters (false);
        ASSERT_EQ (members.size(), groups[g].count);
        for (int k = 0; k < members.size(); ++k)
        {
            const auto& row = expectedParams[groups[g].first + k];
            // Also keeps the table's group column consistent with the slice it falls in.
            EXPECT_EQ (juce::String (row.group), juce::String (groups[g].id));
            EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (members[k])->getParameterID(), juce::String (row.id));
        }
    }
}

TEST_F (ParameterLayout, PlainFloatsShowTwoDecimalsAndChoicesTheirNames)
{
    auto& input = param (kInputGain);
    EXPECT_EQ (input.getText (input.convertTo0to1 (-24.0f), 100), "-24.00");
    // 3.456 is shown rounded to two decimals, giving "3.46".
    EXPECT_EQ (input.getText (input.convertTo0to1 (3.456f), 100), "3.46");
    EXPECT_FLOAT_EQ (input.convertFrom0to1 (input.getValueForText ("12.5")), 12.5f);

    auto* clean = dynamic_cast<juce::AudioParameterChoice*> (&param (kCleanMode));
    ASSERT_NE (clean, nullptr);
    EXPECT_EQ (clean->choices, juce::StringArray ({ "VELT", "VELTTER", "CLEAN" }));
    auto* clip = dynamic_cast<juce::AudioParameterChoice*> (&param (kClipMode));
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->choices, juce::StringArray ({ "OFF", "SAFE", "AGGRO" }));
    // Index 1 is "SAFE", the default the table gives clipMode.
    EXPECT_EQ (clip->getIndex(), 1);
}

TEST_F (ParameterLayout, RawValuePointersFollowEveryParameter)
{
    for (int i = 0; i < kNumParams; ++i)
    {
        SCOPED_TRACE (expectedParams[i].id);
        // Raw pointers follow the same index order as the host list.
        auto* raw = processor.getRawParameterValues()[(size_t) i];
        ASSERT_NE (raw, nullptr);
        EXPECT_EQ (raw->load(), expectedParams[i].defaultValue);

        auto& p = param (i);
        const auto& row = expectedParams[i];
        // Moves to whichever range end is not the default: inputGain (default 0) goes to 24,
        // clarityOn (default 1 = maximum) goes to 0, highCutFreq (default 20001) goes to 10.
        const auto target = row.defaultValue == row.maximum ? row.minimum : row.maximum;
        p.setValueNotifyingHost (p.convertTo0to1 (target));
        // The raw value must already hold the exact real-unit target once the set call returns.
        EXPECT_EQ (raw->load(), target);
    }
}

TEST_F (ParameterLayout, TreeHasItsTypeAndTheFilterOffMarker)
{
    const auto& state = processor.getValueTreeState().state;
    EXPECT_EQ (state.getType().toString(), "VeltraneParamsV2");
    // The marker must be stored as an int, not as text, and equal 1.
    ASSERT_TRUE (state.hasProperty ("filterOffSentinelsVersion"));
    EXPECT_TRUE (state.getProperty ("filterOffSentinelsVersion").isInt());
    EXPECT_EQ ((int) state.getProperty ("filterOffSentinelsVersion"), 1);
}
