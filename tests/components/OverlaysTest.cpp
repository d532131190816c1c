/*
 * Each call to timerCallback stands for one tick of a sixtieth of a second, so the
 * EphemeralOverlay tests drive fades by hand and compare alpha through asStoredAlpha.
 * ticksUntilHidden counts calls until the overlay stops its own timer, which is how fade lengths
 * and pulse counts are measured. ImageFadeOverlay is checked for fade requests, opacity clamping,
 * cropping and near-zero opacity; its fades run on the message loop, so those tests pump messages
 * until the fade ends. InfoPanel is checked only through its rendered pixels.
 */
#include "components/EphemeralOverlay.h"
#include "components/ImageFadeOverlay.h"
#include "components/InfoPanel.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// JUCE stores a component's alpha as a byte.
float asStoredAlpha (float a)
{
    // Rounding to 0..255 and dividing back gives the same float that getAlpha returns, so a 1e-6
    // tolerance is enough. For example, 0.6 × 255 = 153, which reads back as 153 / 255 = 0.6.
    return (float) (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (a * 255.0f)) / 255.0f;
}

// Counts ticks until the overlay stops its timer. The limit keeps an overlay that never stops from
// hanging the test; in that case the function returns the limit.
int ticksUntilHidden (EphemeralOverlay& o, int limit = 1000)
{
    int ticks = 0;
    while (o.isTimerRunning() && ticks < limit)
    {
        o.timerCallback();
        ++ticks;
    }
    return ticks;
}

} // namespace

TEST (EphemeralOverlay, FlashRampsAlphaOneSixtiethOfASecondPerTick)
{
    EphemeralOverlay o;
    o.setBounds (0, 0, 20, 20);
    // The call sets a peak of 0.6, 60 ms in, 260 ms out and one pulse, as the checks below read
    // them.
    o.startFlash (0.6f, 60, 260, 1);
    EXPECT_TRUE (o.isVisible());
    EXPECT_FLOAT_EQ (o.getAlpha(), 0.0f);

    // Fade-in: 60 ms is 3.6 ticks, so four ticks reach the peak.
    const float expectedIn[] = { 0.6f * (1.0f / 60.0f) / 0.06f, 0.6f * (2.0f / 60.0f) / 0.06f,
                                 0.6f * (3.0f / 60.0f) / 0.06f, 0.6f };
    // Tick n gives 0.6 × (n/60) / 0.06, so tick 1 gives 0.6 × 0.2778 ≈ 0.1667. The fourth tick
    // passes 0.06 s and is held at the peak of 0.6.
    for (auto expected : expectedIn)
    {
        o.timerCallback();
        EXPECT_NEAR (o.getAlpha(), asStoredAlpha (expected), 1.0e-6f);
    }
    // Reaching the peak switches the overlay to its fade-out phase on that same tick.
    EXPECT_TRUE (o.fadingOut);

    // Fade-out from the peak: linear over 260 ms.
    o.timerCallback();
    // The first fade-out tick gives 0.6 × (1 − 0.0167/0.26) = 0.6 × 0.9359 ≈ 0.5615.
    EXPECT_NEAR (o.getAlpha(), asStoredAlpha ((1.0f - (1.0f / 60.0f) / 0.26f) * 0.6f), 1.0e-6f);
    // The count covers only the ticks after the one already taken above.
    const auto remaining = ticksUntilHidden (o);
    EXPECT_EQ (remaining, 15); // 0.26 s is 15.6 ticks: sixteen in all
    EXPECT_FALSE (o.isVisible());
    EXPECT_FLOAT_EQ (o.getAlpha(), 0.0f);
}

TEST (EphemeralOverlay, PulseCountSetsTheNumberOfFlashes)
{
    struct Case { int pulses; int ticks; };
    // 50 ms in (3 ticks) and 300 ms out (18 ticks) per pulse; 0 or less runs one pulse.
    const Case cases[] = { { 1, 21 }, { 2, 42 }, { 3, 63 }, { 0, 21 }, { -4, 21 } };
    // Each case expects pulses × 21 ticks, so 3 pulses give 63. A fresh overlay per case keeps
    // state from one case out of the next.
    for (const auto& c : cases)
    {
        EphemeralOverlay o;
        o.setBounds (0, 0, 10, 10);
        o.startFlash (0.4f, 50, 300, c.pulses);
        EXPECT_EQ (ticksUntilHidden (o), c.ticks) << "pulses " << c.pulses;
        EXPECT_FALSE (o.isVisible()) << "pulses " << c.pulses;
    }
}

TEST (EphemeralOverlay, ShowClampsTheTargetAndHideFadesFromTheCurrentAlpha)
{
    EphemeralOverlay o;
    o.setBounds (0, 0, 10, 10);

    // show clamps its target into 0..1, so 1.7 is kept as 1. Once the alpha arrives the timer
    // stops, but the overlay stays visible.
    o.show (1.7f);
    EXPECT_FLOAT_EQ (o.targetAlpha, 1.0f);
    ticksUntilHidden (o);
    EXPECT_TRUE (o.isVisible()) << "a shown overlay stays up";
    EXPECT_FLOAT_EQ (o.getAlpha(), 1.0f);

    // hide fades from the current alpha over 150 ms, so one tick from 1 gives 1 − 0.0167/0.15 ≈
    // 0.889.
    o.hide();
    EXPECT_TRUE (o.isTimerRunning());
    o.timerCallback();
    EXPECT_NEAR (o.getAlpha(), asStoredAlpha (1.0f - (1.0f / 60.0f) / 0.15f), 1.0e-6f);
    ticksUntilHidden (o);
    EXPECT_FALSE (o.isVisible());

    // A negative target clamps to 0.
    o.show (-0.3f);
    EXPECT_FLOAT_EQ (o.targetAlpha, 0.0f);
}

TEST (EphemeralOverlay, HideWithoutAnythingShowingIsImmediate)
{
    EphemeralOverlay hidden;
    hidden.hide();
    EXPECT_FALSE (hidden.isTimerRunning());
    EXPECT_FALSE (hidden.isVisible());

    EphemeralOverlay transparent;
    // 0.001 × 255 ≈ 0.26 rounds to a stored alpha byte of 0, so this overlay is visible but shows
    // nothing. hide then ends at once, with no timer.
    transparent.setVisible (true);
    transparent.setAlpha (0.001f);
    transparent.hide();
    EXPECT_FALSE (transparent.isTimerRunning());
    EXPECT_FALSE (transparent.isVisible());
    EXPECT_FLOAT_EQ (transparent.getAlpha(), 0.0f);
}

TEST (EphemeralOverlay, CornerRadiusZeroDrawsAPlainRectangle)
{
    EphemeralOverlay o;
    o.setBounds (0, 0, 40, 40);
    o.fillColour = juce::Colours::white;
    o.setAlpha (1.0f);
    o.setVisible (true);

    // With a 10 px radius, pixel (0, 0) lies outside the rounded shape.
    o.cornerRadius = 10.0f;
    EXPECT_EQ (veltrane::test::renderComponent (o).getPixelAt (0, 0).getAlpha(), 0) << "rounded corner left clear";

    o.cornerRadius = 0.0f; // flags still set
    EXPECT_EQ (veltrane::test::renderComponent (o).getPixelAt (0, 0).getAlpha(), 255);

    // setCornerRadius sets the corner flags along with the radius. A positive radius turns corners
    // on (two are checked here), and zero clears all four.
    o.setCornerRadius (6.0f);
    EXPECT_TRUE (o.roundTopLeft && o.roundBottomRight);
    o.setCornerRadius (0.0f);
    EXPECT_FALSE (o.roundTopLeft || o.roundTopRight || o.roundBottomLeft || o.roundBottomRight);
}

TEST (ImageFadeOverlay, FadeToTheCurrentStateStartsNothing)
{
    // When fadeTo asks for the state already reached, at opacity 1 or at 0, no fade starts.
    ImageFadeOverlay o;
    o.setOpacity (1.0f);
    o.fadeTo (true);
    EXPECT_FALSE (o.isFading());
    o.setOpacity (0.0f);
    o.fadeTo (false);
    EXPECT_FALSE (o.isFading());
}

TEST (ImageFadeOverlay, QuickBackAndForthEndsAtTheLastRequest)
{
    ImageFadeOverlay o;
    o.setOpacity (0.0f);
    o.fadeTo (true);
    ASSERT_TRUE (o.isFading());
    // Still at (or near) 0: the reversal must not be dropped.
    o.fadeTo (false);
    // The fade advances only while messages are pumped. The helper returns false if the fade is
    // still running when its limit runs out.
    ASSERT_TRUE (veltrane::test::pumpMessagesUntil ([&] { return ! o.isFading(); }, 2000));
    EXPECT_FLOAT_EQ (o.getOpacity(), 0.0f);

    o.fadeTo (true);
    ASSERT_TRUE (veltrane::test::pumpMessagesUntil ([&] { return ! o.isFading(); }, 2000));
    EXPECT_FLOAT_EQ (o.getOpacity(), 1.0f);
}

TEST (ImageFadeOverlay, SetOpacityClampsAndStopsAFade)
{
    // setOpacity cancels the fade started just before and clamps into 0..1: 3 becomes 1 and −1
    // becomes 0.
    ImageFadeOverlay o;
    o.fadeTo (true);
    o.setOpacity (3.0f);
    EXPECT_FALSE (o.isFading());
    EXPECT_FLOAT_EQ (o.getOpacity(), 1.0f);
    o.setOpacity (-1.0f);
    EXPECT_FLOAT_EQ (o.getOpacity(), 0.0f);
}

TEST (ImageFadeOverlay, WideImageCoversANarrowComponentCroppedEvenly)
{
    // 200 x 100: green margins, then red and blue halves of the middle 50 columns.
    juce::Image src (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (src);
        g.fillAll (juce::Colours::lime);
        g.setColour (juce::Colours::red);
        g.fillRect (75, 0, 25, 100);
        g.setColour (juce::Colours::blue);
        g.fillRect (100, 0, 25, 100);
    }

    ImageFadeOverlay o;
    o.setBounds (0, 0, 50, 100);
    o.setImage (src);
    o.setOpacity (1.0f);
    const auto out = veltrane::test::renderComponent (o);
    // Covering 50×100 with a 200×100 image needs a scale of max(50/200, 100/100) = 1. That crops
    // 75 columns from each side, so source columns 75..124 land on 0..49, with red on 0..24 and
    // blue on 25..49.
    for (int y : { 1, 50, 98 })
    {
        EXPECT_EQ (out.getPixelAt (2, y).getARGB(), juce::Colours::red.getARGB());
        EXPECT_EQ (out.getPixelAt (22, y).getARGB(), juce::Colours::red.getARGB());
        EXPECT_EQ (out.getPixelAt (27, y).getARGB(), juce::Colours::blue.getARGB());
        EXPECT_EQ (out.getPixelAt (47, y).getARGB(), juce::Colours::blue.getARGB());
    }
}

TEST (ImageFadeOverlay, DrawsNothingWhenNearlyTransparentOrWithoutImage)
{
    juce::Image src (juce::Image::ARGB, 10, 10, true);
    src.clear (src.getBounds(), juce::Colours::white);

    ImageFadeOverlay o;
    o.setBounds (0, 0, 10, 10);
    o.setOpacity (1.0f);
    EXPECT_EQ (veltrane::test::renderComponent (o).getPixelAt (5, 5).getAlpha(), 0) << "no image";

    o.setImage (src);
    // At 0.001 opacity nothing is drawn. At 0.5 over opaque white the alpha is 0.5 × 255 = 127.5,
    // so 128 within 1.
    o.setOpacity (0.001f);
    EXPECT_EQ (veltrane::test::renderComponent (o).getPixelAt (5, 5).getAlpha(), 0);
    o.setOpacity (0.5f);
    EXPECT_NEAR (veltrane::test::renderComponent (o).getPixelAt (5, 5).getAlpha(), 128, 1);
}

TEST (InfoPanel, PaintsTheStandardPanelWithRoundedCorners)
{
    InfoPanel panel;
    panel.setBounds (0, 0, 120, 80);
    const auto img = veltrane::test::renderComponent (panel);
    EXPECT_EQ (img.getPixelAt (0, 0).getAlpha(), 0) << "corner outside the 12 px radius stays clear";
    EXPECT_GT (img.getPixelAt (60, 40).getAlpha(), 0) << "the body is filled";
}
