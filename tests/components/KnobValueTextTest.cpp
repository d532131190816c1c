#include <gtest/gtest.h>

#include "components/InteractiveSlider.h"

#include <clocale>
#include <cmath>
#include <string>

namespace
{
enum class Knob { gain, gainDb, lowCut, lowCutInt, highCut, highCutInt, hz };

// The knobs as the editor sets them up: a signed gain, a gain with a " dB" suffix, the low and
// high cut with their OFF ends (0 Hz and 20001 Hz), and a whole-number knob with " Hz".
void configure (InteractiveSlider& s, Knob knob)
{
    auto& props = s.getProperties();
    switch (knob)
    {
        case Knob::gain:
            s.setRange (-24.0, 24.0);
            break;
        case Knob::gainDb:
            s.setRange (-24.0, 24.0);
            props.set ("valueSuffix", " dB");
            break;
        case Knob::lowCut:
        case Knob::lowCutInt:
            s.setRange (0.0, 20000.0);
            props.set ("filterParam", "hpf");
            props.set ("integerDisplay", knob == Knob::lowCutInt);
            break;
        case Knob::highCut:
        case Knob::highCutInt:
            s.setRange (10.0, 20001.0);
            props.set ("filterParam", "lpf");
            props.set ("integerDisplay", knob == Knob::highCutInt);
            break;
        case Knob::hz:
            s.setRange (0.0, 5000.0);
            props.set ("integerDisplay", true);
            props.set ("valueSuffix", " Hz");
            break;
    }
}

struct TextToValueCase
{
    Knob knob;
    const char* typed;
    double current;  // the knob's value before the text is applied
    double expected;
};

constexpr double kUnchanged = 5.0;

const TextToValueCase textToValueCases[] = {
    // Decimal marks, signs and the two-decimal cut (toward zero).
    { Knob::gain, "1,5", 0.0, 1.5 },
    { Knob::gain, "1.5", 0.0, 1.5 },
    { Knob::gain, "1.234", 0.0, 1.23 },
    { Knob::gain, "-1.239", 0.0, -1.23 },
    { Knob::gain, "-0,004", 3.0, 0.0 },
    { Knob::gain, "1.15", 0.0, 1.15 },
    { Knob::gain, "2.01", 0.0, 2.01 },
    { Knob::gain, "-4.35", 0.0, -4.35 },
    { Knob::gain, "+3", 0.0, 3.0 },
    { Knob::gain, ".5", 0.0, 0.5 },
    { Knob::gain, "-,25", 0.0, -0.25 },
    { Knob::gain, "7.", 0.0, 7.0 },
    { Knob::gain, "  7,25  ", 0.0, 7.25 },
    { Knob::gain, "007", 0.0, 7.0 },
    // Clamped to the range.
    { Knob::gain, "100", 0.0, 24.0 },
    { Knob::gain, "-24.01", 0.0, -24.0 },
    // Rejected: the value stays.
    { Knob::gain, "", kUnchanged, kUnchanged },
    { Knob::gain, "   ", kUnchanged, kUnchanged },
    { Knob::gain, "1.000,5", kUnchanged, kUnchanged },
    { Knob::gain, "1,000.5", kUnchanged, kUnchanged },
    { Knob::gain, "1,2,3", kUnchanged, kUnchanged },
    { Knob::gain, "1..2", kUnchanged, kUnchanged },
    { Knob::gain, "1e3", kUnchanged, kUnchanged },
    { Knob::gain, "1 000", kUnchanged, kUnchanged },
    { Knob::gain, "--1", kUnchanged, kUnchanged },
    { Knob::gain, "1-", kUnchanged, kUnchanged },
    { Knob::gain, "+-1", kUnchanged, kUnchanged },
    { Knob::gain, "-", kUnchanged, kUnchanged },
    { Knob::gain, ",", kUnchanged, kUnchanged },
    { Knob::gain, ".", kUnchanged, kUnchanged },
    { Knob::gain, "0x10", kUnchanged, kUnchanged },
    { Knob::gain, "inf", kUnchanged, kUnchanged },
    { Knob::gain, "nan", kUnchanged, kUnchanged },
    { Knob::gain, "abc", kUnchanged, kUnchanged },
    { Knob::gain, "off", kUnchanged, kUnchanged },
    { Knob::gain, "3 dB", kUnchanged, kUnchanged },
    // Too large for a double.
    { Knob::gain, "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                  "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
      kUnchanged, kUnchanged },
    // The unit suffix may be typed, in any case, or left out; nothing else may follow the number.
    { Knob::gainDb, "3 dB", 0.0, 3.0 },
    { Knob::gainDb, "3 DB", 0.0, 3.0 },
    { Knob::gainDb, "3", 0.0, 3.0 },
    { Knob::gainDb, "-2,5 db", 0.0, -2.5 },
    { Knob::gainDb, "3dB", kUnchanged, kUnchanged },
    { Knob::gainDb, "dB", kUnchanged, kUnchanged },
    { Knob::gainDb, "3 dB dB", kUnchanged, kUnchanged },
    { Knob::hz, "250 Hz", 0.0, 250.0 },
    { Knob::hz, "250,75 hz", 0.0, 250.75 },
    // Low cut: below 10 is OFF (the minimum), whole hertz otherwise.
    { Knob::lowCut, "9.99", 500.0, 0.0 },
    { Knob::lowCut, "off", 500.0, 0.0 },
    { Knob::lowCut, "OFF", 500.0, 0.0 },
    { Knob::lowCut, " Off ", 500.0, 0.0 },
    { Knob::lowCut, "10.4", 500.0, 10.0 },
    { Knob::lowCut, "10.5", 500.0, 11.0 },
    { Knob::lowCut, "10.499", 500.0, 10.0 },
    { Knob::lowCut, "-5", 500.0, 0.0 },
    { Knob::lowCut, "25000", 500.0, 20000.0 },
    { Knob::lowCut, "of", 500.0, 500.0 },
    // High cut: above 20000 is OFF (the maximum, 20001).
    { Knob::highCut, "20000.5", 500.0, 20001.0 },
    { Knob::highCut, "OFF", 500.0, 20001.0 },
    { Knob::highCut, "off", 500.0, 20001.0 },
    { Knob::highCut, "19999.5", 500.0, 20000.0 },
    { Knob::highCut, "20000.009", 500.0, 20000.0 },
    { Knob::highCut, "1", 500.0, 10.0 },
    { Knob::highCut, "1000,6", 500.0, 1001.0 },
};

struct ValueToTextCase
{
    Knob knob;
    double value;
    const char* expected;
};

const ValueToTextCase valueToTextCases[] = {
    { Knob::gain, 1.5, "1.50" },
    { Knob::gain, 1.15, "1.15" },
    { Knob::gain, -4.35, "-4.35" },
    { Knob::gain, -0.004, "0.00" },
    { Knob::gain, 0.0, "0.00" },
    { Knob::gainDb, 3.0, "3.00 dB" },
    { Knob::gainDb, -0.001, "0.00 dB" },
    // Whole numbers round ties to even.
    { Knob::hz, 2.5, "2 Hz" },
    { Knob::hz, 3.5, "4 Hz" },
    { Knob::hz, 1234.4, "1234 Hz" },
    // OFF zones, judged on the value rounded half away from zero.
    { Knob::lowCut, 0.0, "OFF" },
    { Knob::lowCut, 9.49, "OFF" },
    { Knob::lowCut, 9.5, "9.50" },
    { Knob::lowCutInt, 9.5, "10" },
    { Knob::lowCutInt, 10.0, "10" },
    { Knob::lowCutInt, 20000.0, "20000" },
    { Knob::highCut, 20001.0, "OFF" },
    { Knob::highCut, 20000.5, "OFF" },
    { Knob::highCut, 20000.49, "20000.49" },
    { Knob::highCutInt, 20000.49, "20000" },
    { Knob::highCutInt, 10.0, "10" },
};

std::string describe (Knob knob)
{
    const char* names[] = { "gain", "gainDb", "lowCut", "lowCutInt", "highCut", "highCutInt", "hz" };
    return names[(int) knob];
}

void checkTextToValueTable()
{
    for (const auto& c : textToValueCases)
    {
        InteractiveSlider slider;
        configure (slider, c.knob);
        slider.setValue (c.current, juce::dontSendNotification);
        ASSERT_EQ (slider.getValue(), c.current);

        // Exact: a typed two-decimal value must come back as the double nearest to it.
        EXPECT_EQ (slider.getValueFromText (c.typed), c.expected) << describe (c.knob) << " \"" << c.typed << "\"";
    }
}

void checkValueToTextTable()
{
    for (const auto& c : valueToTextCases)
    {
        InteractiveSlider slider;
        configure (slider, c.knob);
        EXPECT_EQ (slider.getTextFromValue (c.value), juce::String (c.expected)) << describe (c.knob) << " " << c.value;
    }
}

// Sets LC_NUMERIC for the scope, as a host may; restores "C" afterwards.
struct ScopedNumericLocale
{
    explicit ScopedNumericLocale (const char* name) : active (std::setlocale (LC_NUMERIC, name) != nullptr) {}
    ~ScopedNumericLocale() { std::setlocale (LC_NUMERIC, "C"); }
    const bool active;
};
} // namespace

TEST (KnobValueText, TypedTextGivesTheExpectedValue)
{
    checkTextToValueTable();
}

TEST (KnobValueText, ValueGivesTheExpectedText)
{
    checkValueToTextTable();
}

// Every value with two decimals that can be typed on a -24..24 knob, with either decimal mark,
// comes back as the double nearest to it and reads back as the text typed.
TEST (KnobValueText, EveryTwoDecimalValueIsKeptExactly)
{
    InteractiveSlider slider;
    configure (slider, Knob::gain);

    for (int hundredths = -2400; hundredths <= 2400; ++hundredths)
    {
        const auto magnitude = std::abs (hundredths);
        const auto text = juce::String (hundredths < 0 ? "-" : "") + juce::String (magnitude / 100) + "."
                          + juce::String (magnitude % 100).paddedLeft ('0', 2);
        const double nearest = hundredths / 100.0; // IEEE division rounds to the nearest double

        EXPECT_EQ (slider.getValueFromText (text), nearest) << text;
        EXPECT_EQ (slider.getValueFromText (text.replaceCharacter ('.', ',')), nearest) << text;

        const auto shown = slider.getTextFromValue (nearest);
        EXPECT_EQ (shown, hundredths == 0 ? juce::String ("0.00") : text);
    }
}

TEST (KnobValueText, ParseLocaleNumberKeepsFullPrecision)
{
    double value = 0.0;
    ASSERT_TRUE (parseLocaleNumber ("1,23456", value));
    EXPECT_EQ (value, 1.23456);
    ASSERT_TRUE (parseLocaleNumber ("-0.5", value));
    EXPECT_EQ (value, -0.5);

    ASSERT_TRUE (parseLocaleNumberCut ("19.999", 2, value));
    EXPECT_EQ (value, 19.99);
    ASSERT_TRUE (parseLocaleNumberCut ("19.999", 0, value));
    EXPECT_EQ (value, 19.0);

    value = 42.0;
    EXPECT_FALSE (parseLocaleNumber ("1.0.0", value));
    EXPECT_FALSE (parseLocaleNumber ("", value));
    EXPECT_EQ (value, 42.0);
}

// Hosts set LC_NUMERIC to the user's locale; a German one reads "1.5" as 1 with strtod.
TEST (KnobValueText, TablesHoldUnderACommaDecimalLocale)
{
    const char* candidates[] = { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8" };
    for (const auto* name : candidates)
    {
        ScopedNumericLocale locale (name);
        if (! locale.active)
            continue;

        ASSERT_STREQ (std::localeconv()->decimal_point, ",");
        SCOPED_TRACE (name);
        checkTextToValueTable();
        checkValueToTextTable();
        return;
    }

    GTEST_SKIP() << "no locale with a comma decimal mark is installed";
}
