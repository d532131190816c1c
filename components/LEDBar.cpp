/*
 * Drives a stereo output meter from the processor's meter feed on a 16 ms timer. Each tick reads
 * both channels' dB levels, lets the displayed level fall at a limited rate, turns it into a
 * target brightness per LED from the threshold table and eases each LED towards that target. Paint
 * then draws the two columns from those brightness arrays. The meter's update counter tells a live
 * feed from a stalled one.
 */
#include "components/LEDBar.h"

#include "components/ThemeColours.h"
#include "processor/PluginProcessor.h"

LEDBar::LEDBar (MorvVeltraneAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    resetLevels();
    startTimer (16);
}

LEDBar::~LEDBar()
{
    stopTimer();
}

void LEDBar::resetLevels()
{
    leftLevelDb = rightLevelDb = -100.0f;
    std::fill (std::begin (leftBrightness), std::end (leftBrightness), 0.0f);
    std::fill (std::begin (rightBrightness), std::end (rightBrightness), 0.0f);
    // Taking the current counter means the stall count starts from this reset rather than from an
    // older value.
    lastCounter = processor.getMeterUpdateCounter();
    staleTicks = 0;
}

void LEDBar::resized()
{
    layoutLeds();
    resetLevels();
    repaint();
}

void LEDBar::layoutLeds()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto ih = std::max (h - 2.0f, 0.0f);
    // Fifteen 17 px LEDs and fourteen 1.5 px gaps make 276 px, so the column fills the height
    // minus a 1 px border until the bar is taller than that; the scale never goes above 1.
    const auto s = std::min (ih / 276.0f, 1.0f);
    const auto led = 17.0f * s;
    const auto gap = 1.5f * s;
    const auto step = led + gap;
    const auto leftX = (std::max (w - 2.0f, 0.0f) - (2.0f * led + gap)) / 2.0f + 1.0f;
    const auto rightX = leftX + led + gap;
    const auto top = (ih - (15.0f * led + 14.0f * gap)) / 2.0f + 1.0f;

    for (int i = 0; i < numLeds; ++i)
    {
        // LED 0 is the bottom one: at full scale, with a step of 18.5, LED 14 sits at top and LED
        // 0 at top + 259.
        const auto y = top + (float) (14 - i) * step;
        leftRects[i] = { leftX, y, led, led };
        rightRects[i] = { rightX, y, led, led };
    }
    laidOut = true;
}

float LEDBar::targetBrightness (int led, float x) const noexcept
{
    const auto* t = thresholds;
    if (x >= t[led])
        return 1.0f;
    // LED 0 never glows partly; any other LED glows partly only strictly between the previous
    // LED's threshold and its own.
    if (led == 0 || ! (x > t[led - 1] && x < t[led]))
        return 0.0f;

    const auto p = juce::jlimit (0.0f, 1.0f, (x - t[led - 1]) / std::max (t[led] - t[led - 1], 0.001f));
    const auto s = (3.0f - 2.0f * p) * p * p;
    if (s < darkBelow)
        return 0.0f;
    // Smoothstep spreads the partial glow. For example, LED 14 at -1.75 dB gives p 0.5 and s 0.5,
    // so the result is (0.42 / 0.92) * 0.82 + 0.1 ≈ 0.47.
    return juce::jlimit (0.0f, partialMax, ((s - darkBelow) / (1.0f - darkBelow)) * (partialMax - partialMin) + partialMin);
}

bool LEDBar::updateBrightness (float* brightness, float x)
{
    bool changed = false;
    for (int i = 0; i < numLeds; ++i)
    {
        const auto old = brightness[i];
        const auto target = targetBrightness (i, x);
        // Rising LEDs move 45 % of the remaining way per tick, falling ones 15 %.
        const auto k = target > old ? attack : release;
        auto next = old + (target - old) * k;
        if (std::abs (next - target) < snap)
            next = target;
        next = juce::jlimit (0.0f, 1.0f, next);
        brightness[i] = next;
        changed = changed || std::abs (next - old) > repaintDelta;
    }
    return changed;
}

void LEDBar::timerCallback()
{
    auto l = processor.getMeterLevelDb (0);
    const auto c = processor.getMeterUpdateCounter();
    // A mono output shows the left level in both columns.
    auto r = processor.getTotalNumOutputChannels() > 1 ? processor.getMeterLevelDb (1) : l;

    if (c == lastCounter)
    {
        // Once the counter has not moved for six ticks in a row, both columns read silence (-100
        // dB).
        if (++staleTicks > 5)
            l = r = -100.0f;
    }
    else
    {
        lastCounter = c;
        staleTicks = 0;
    }

    auto follow = [this] (float reading, float displayed)
    {
        // The displayed level rises at once but falls at most 1.3125 dB per tick, about 82 dB per
        // second at 16 ms.
        return reading >= displayed ? reading : std::max (reading, displayed - fallPerTick);
    };
    leftLevelDb = follow (l, leftLevelDb);
    rightLevelDb = follow (r, rightLevelDb);

    const auto leftChanged = updateBrightness (leftBrightness, leftLevelDb);
    const auto rightChanged = updateBrightness (rightBrightness, rightLevelDb);
    if (leftChanged || rightChanged)
        repaint();
}

juce::Colour LEDBar::litColour (int led)
{
    static const auto white = juce::Colour::fromString ("FFFFFFFF");
    static const auto pink = juce::Colour::fromString ("FFD864AC");
    // LEDs 0 to 10 are white, 11 to 13 pink and the top one red, so pink starts at -10 dB.
    if (led <= 10)
        return white;
    if (led <= 13)
        return pink;
    return getThemeRed();
}

void LEDBar::paint (juce::Graphics& g)
{
    if (! laidOut)
        layoutLeds();

    const auto cellColour = juce::Colour (0xe64c4c4c);
    auto drawColumn = [&] (const juce::Rectangle<float>* rects, const float* brightness)
    {
        for (int i = 0; i < numLeds; ++i)
        {
            const auto& r = rects[i];
            const auto side = std::max (r.getWidth() - 0.16f, 0.0f);
            const juce::Rectangle<float> cell (r.getX() + 0.08f, r.getY() + 0.08f, side, side);
            g.setColour (cellColour);
            g.fillEllipse (cell);
            const auto b = juce::jlimit (0.0f, 1.0f, brightness[i]);
            if (b > 0.001f)
            {
                g.setColour (litColour (i).withAlpha ((juce::uint8) juce::roundToInt (b * 255.0f)));
                g.fillEllipse (cell);
            }
        }
    };
    drawColumn (leftRects, leftBrightness);
    drawColumn (rightRects, rightBrightness);
}
