#include "components/LEDBar.h"
#include "processor/PluginProcessor.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// With the plug-in's own bypass fully engaged the output is the dry input bit for bit, so a
// constant block gives the meter feed an exact, known peak.
struct LEDBarOnFeed : ::testing::Test
{
    void prepare (int channels)
    {
        auto layout = channels == 1
            ? juce::AudioProcessor::BusesLayout { { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }
            : juce::AudioProcessor::BusesLayout { { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } };
        ASSERT_TRUE (processor.setBusesLayout (layout));
        veltrane::test::setParameterValue (processor, "bypassOn", 1.0f);
        processor.setRateAndBufferSizeDetails (48000.0, 64);
        processor.prepareToPlay (48000.0, 64);
    }

    void feed (float left, float right)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
        for (int i = 0; i < 64; ++i)
        {
            buffer.setSample (0, i, left);
            if (buffer.getNumChannels() > 1)
                buffer.setSample (1, i, right);
        }
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    MorvVeltraneAudioProcessor processor;
};

float dbOf (float gain) { return 20.0f * std::log10 (gain); }
} // namespace

TEST (LEDBarBrightness, TargetsAtThresholdsAndBetween)
{
    MorvVeltraneAudioProcessor processor;
    LEDBar bar (processor);

    EXPECT_FLOAT_EQ (bar.targetBrightness (14, -0.5f), 1.0f);
    const auto partTop = bar.targetBrightness (14, -0.51f);
    EXPECT_GT (partTop, 0.1f);
    EXPECT_LT (partTop, 0.92f);

    // Halfway between -15 and -12 dB: smoothstep 0.5.
    const auto expectedHalf = (0.5f - 0.08f) / 0.92f * 0.82f + 0.1f;
    EXPECT_NEAR (bar.targetBrightness (10, -13.5f), expectedHalf, 1.0e-6f);
    EXPECT_NEAR (expectedHalf, 0.474f, 0.001f);
    for (int i = 0; i <= 9; ++i)
        EXPECT_FLOAT_EQ (bar.targetBrightness (i, -13.5f), 1.0f) << i;
    for (int i = 11; i < 15; ++i)
        EXPECT_FLOAT_EQ (bar.targetBrightness (i, -13.5f), 0.0f) << i;

    // Just above a threshold the smoothstep is still under 0.08: the next LED stays dark.
    EXPECT_FLOAT_EQ (bar.targetBrightness (10, -14.9f), 0.0f);
    // LED 0 is on or off, never partial.
    EXPECT_FLOAT_EQ (bar.targetBrightness (0, -65.5f), 0.0f);
    EXPECT_FLOAT_EQ (bar.targetBrightness (0, -65.0f), 1.0f);
}

TEST_F (LEDBarOnFeed, HeldLevelEasesInTickByTickThenHoldsAndFalls)
{
    prepare (2);
    LEDBar bar (processor);
    bar.setSize (40, 280);

    const auto level = dbOf (0.5f); // about -6.02 dB: LEDs 0..12 full, 13 partial
    feed (0.5f, 0.25f);
    bar.timerCallback();
    EXPECT_FLOAT_EQ (bar.leftLevelDb, level);
    EXPECT_FLOAT_EQ (bar.rightLevelDb, dbOf (0.25f));
    EXPECT_FLOAT_EQ (bar.leftBrightness[0], 0.45f);

    // The feed keeps moving: the displayed level holds and the LEDs converge with the attack factor.
    float expected = 0.45f;
    for (int tick = 0; tick < 6; ++tick)
    {
        feed (0.5f, 0.25f);
        bar.timerCallback();
        expected = expected + (1.0f - expected) * 0.45f;
        if (std::abs (expected - 1.0f) < 0.002f)
            expected = 1.0f;
        EXPECT_FLOAT_EQ (bar.leftLevelDb, level);
        EXPECT_NEAR (bar.leftBrightness[5], expected, 1.0e-6f) << tick;
    }

    // The feed stops: five ticks hold, then the level falls 1.3125 dB per tick.
    for (int tick = 0; tick < 5; ++tick)
    {
        bar.timerCallback();
        EXPECT_FLOAT_EQ (bar.leftLevelDb, level) << tick;
    }
    const auto before = bar.leftBrightness[12];
    bar.timerCallback();
    EXPECT_FLOAT_EQ (bar.leftLevelDb, level - 1.3125f);
    EXPECT_FLOAT_EQ (bar.rightLevelDb, dbOf (0.25f) - 1.3125f);
    bar.timerCallback();
    EXPECT_FLOAT_EQ (bar.leftLevelDb, level - 2.0f * 1.3125f);
    EXPECT_LT (bar.leftBrightness[12], before) << "LEDs above the falling level fade with the release factor";
}

TEST_F (LEDBarOnFeed, MonoShowsTheLeftLevelInBothColumns)
{
    prepare (1);
    LEDBar bar (processor);
    bar.setSize (40, 280);
    for (int tick = 0; tick < 4; ++tick)
    {
        feed (0.1f, 0.0f);
        bar.timerCallback();
    }
    EXPECT_FLOAT_EQ (bar.rightLevelDb, bar.leftLevelDb);
    for (int i = 0; i < LEDBar::numLeds; ++i)
        EXPECT_FLOAT_EQ (bar.rightBrightness[i], bar.leftBrightness[i]) << i;
}

TEST (LEDBarLayout, FullSizeAndScaledColumnsAreCentred)
{
    MorvVeltraneAudioProcessor processor;
    LEDBar bar (processor);

    struct Case { int w, h; float led, gap, leftX, top; };
    const Case cases[] = {
        { 40, 280, 17.0f, 1.5f, 2.25f, 2.0f },           // full size, 2 px spare vertically
        { 40, 278, 17.0f, 1.5f, 2.25f, 1.0f },           // exactly the design height plus margins
        { 30, 140, 8.5f, 0.75f, 1.0f + (28.0f - 17.75f) / 2.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        bar.setSize (c.w, c.h);
        const auto& bottom = bar.leftRects[0];
        const auto& top = bar.leftRects[14];
        EXPECT_FLOAT_EQ (top.getWidth(), c.led) << c.h;
        EXPECT_FLOAT_EQ (top.getX(), c.leftX) << c.h;
        EXPECT_FLOAT_EQ (top.getY(), c.top) << c.h;
        EXPECT_FLOAT_EQ (bottom.getY(), c.top + 14.0f * (c.led + c.gap)) << c.h;
        EXPECT_FLOAT_EQ (bar.rightRects[0].getX(), c.leftX + c.led + c.gap) << c.h;
    }
}

TEST_F (LEDBarOnFeed, PaintsLitLedsInTheirColours)
{
    prepare (2);
    LEDBar bar (processor);
    bar.setSize (40, 280);
    for (int tick = 0; tick < 20; ++tick)
    {
        feed (1.0f, 0.001f);
        bar.timerCallback();
    }
    const auto img = veltrane::test::renderComponent (bar);
    auto centre = [&] (const juce::Rectangle<float>& r) { return img.getPixelAt ((int) r.getCentreX(), (int) r.getCentreY()); };
    EXPECT_EQ (centre (bar.leftRects[14]).getARGB(), 0xffc01c2cu) << "top LED in the theme red";
    EXPECT_EQ (centre (bar.leftRects[12]).getARGB(), 0xffd864acu);
    EXPECT_EQ (centre (bar.leftRects[3]).getARGB(), 0xffffffffu);
    // Right column at -60 dB: only LED 0 lit; unlit cells show the grey cell colour.
    EXPECT_EQ (centre (bar.rightRects[0]).getARGB(), 0xffffffffu);
    const auto unlit = centre (bar.rightRects[5]);
    EXPECT_EQ (unlit.getAlpha(), 0xe6);
    EXPECT_NEAR (unlit.getRed(), 0x4c, 1); // premultiplied storage rounds
    EXPECT_EQ (img.getPixelAt (0, 0).getAlpha(), 0) << "outside the LEDs stays clear";
}
