/*
 * Implements a click-through overlay that fades a filled, optionally rounded rectangle in and out
 * on a 16 ms timer. phase selects the mode: 0 flashes a number of pulses, 1 fades in to a level
 * and holds it, and 2 fades out and hides. Each tick advances elapsedSeconds by a fixed 1/60 s and
 * moves the alpha linearly between startAlpha and the target.
 */
#include "components/EphemeralOverlay.h"

// Starts hidden and fully transparent, and never takes mouse clicks.
EphemeralOverlay::EphemeralOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlpha (0.0f);
}

EphemeralOverlay::~EphemeralOverlay()
{
    stopTimer();
}

void EphemeralOverlay::setCornerRadius (float radius)
{
    cornerRadius = radius;
    const auto rounded = radius > 0.001f;
    // Any radius above 0.001 rounds all four corners; a smaller radius draws square corners.
    roundTopLeft = roundTopRight = roundBottomLeft = roundBottomRight = rounded;
    repaint();
}

void EphemeralOverlay::show (float alpha)
{
    phase = 1;
    fadeInMs = 150;
    targetAlpha = juce::jlimit (0.0f, 1.0f, alpha);
    elapsedSeconds = 0.0f;
    fadingOut = false;
    // The fade starts from the current alpha, so calling show mid-fade continues smoothly. For
    // example, show (0.8) at alpha 0.3 ramps up over about 9 ticks (9/60 s = 150 ms) and then
    // holds.
    startAlpha = getAlpha();
    setVisible (true);
    toFront (false);
    startTimer (16);
}

void EphemeralOverlay::hide()
{
    fadeOutMs = 150;
    startAlpha = getAlpha();
    // When nothing is visible, there is nothing to fade, so the overlay is hidden at once.
    if (! isVisible() || startAlpha <= 0.001f)
    {
        stopTimer();
        setAlpha (0.0f);
        setVisible (false);
        return;
    }
    phase = 2;
    elapsedSeconds = 0.0f;
    fadingOut = true;
    startTimer (16);
}

void EphemeralOverlay::startFlash (float peakAlpha, int fadeInMilliseconds, int fadeOutMilliseconds, int pulses)
{
    phase = 0;
    fadeInMs = fadeInMilliseconds;
    fadeOutMs = fadeOutMilliseconds;
    targetAlpha = juce::jlimit (0.0f, 1.0f, peakAlpha);
    pulseCount = pulses;
    startAlpha = 0.0f;
    elapsedSeconds = 0.0f;
    fadingOut = false;
    setAlpha (0.0f);
    setVisible (true);
    toFront (false);
    // For example, startFlash (0.5, 100, 200, 2) rises over 6 ticks, falls over 12, and repeats
    // once. A pulses value of 0 or 1 still gives one pulse.
    startTimer (16);
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    g.setColour (fillColour);
    const auto bounds = getLocalBounds().toFloat();
    const auto anyRounded = roundTopLeft || roundTopRight || roundBottomLeft || roundBottomRight;
    if (cornerRadius > 0.001f && anyRounded)
    {
        juce::Path p;
        p.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                               cornerRadius, cornerRadius,
                               roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);
        g.fillPath (p);
    }
    else
    {
        g.fillRect (bounds);
    }
}

void EphemeralOverlay::timerCallback()
{
    elapsedSeconds += 1.0f / 60.0f;

    if (! fadingOut)
    {
        // The max with 1 turns a 0 ms duration into 1 ms, so t reaches 1 on the first tick.
        const auto t = juce::jlimit (0.0f, 1.0f, elapsedSeconds / ((float) std::max (fadeInMs, 1) / 1000.0f));
        setAlpha (startAlpha + (targetAlpha - startAlpha) * t);
        if (t >= 1.0f)
        {
            // Only a flash turns straight into a fade-out from its peak; show stops the timer and
            // holds the target.
            if (phase == 0)
            {
                startAlpha = targetAlpha;
                fadingOut = true;
                elapsedSeconds = 0.0f;
            }
            else
            {
                stopTimer();
            }
        }
    }
    else
    {
        const auto t = juce::jlimit (0.0f, 1.0f, elapsedSeconds / ((float) std::max (fadeOutMs, 1) / 1000.0f));
        setAlpha ((1.0f - t) * startAlpha);
        if (t >= 1.0f)
        {
            --pulseCount;
            // pulseCount is decremented in every phase, but only a flash uses it to restart from
            // zero.
            if (phase == 0 && pulseCount > 0)
            {
                elapsedSeconds = 0.0f;
                fadingOut = false;
                startAlpha = 0.0f;
                setAlpha (0.0f);
            }
            else
            {
                stopTimer();
                setVisible (false);
            }
        }
    }

    repaint();
}
