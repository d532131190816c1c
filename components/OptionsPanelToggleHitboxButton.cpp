/*
 * Keeps a hover level that a 16 ms timer fades towards 1 on enter or press and towards 0 on exit.
 */
#include "components/OptionsPanelToggleHitboxButton.h"

OptionsPanelToggleHitboxButton::~OptionsPanelToggleHitboxButton()
{
    stopTimer();
}

void OptionsPanelToggleHitboxButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    startHoverFade (1.0f);
}

void OptionsPanelToggleHitboxButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    startHoverFade (0.0f);
}

void OptionsPanelToggleHitboxButton::mouseDown (const juce::MouseEvent& e)
{
    // A press fades up from wherever the level currently is.
    juce::TextButton::mouseDown (e);
    startHoverFade (1.0f);
}

void OptionsPanelToggleHitboxButton::mouseUp (const juce::MouseEvent& e)
{
    // A release leaves the level as it is; only leaving the button fades it out.
    juce::TextButton::mouseUp (e);
}

void OptionsPanelToggleHitboxButton::startHoverFade (float target)
{
    hoverFrom = hoverLevel;
    hoverTo = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = juce::Time::getMillisecondCounter();
    startTimer (16);
}

void OptionsPanelToggleHitboxButton::timerCallback()
{
    // Unsigned subtraction keeps the elapsed time right across the millisecond counter's wrap.
    const auto elapsed = juce::Time::getMillisecondCounter() - hoverStartMs;
    const float t = juce::jlimit (0.0f, 1.0f, (float) elapsed / (float) fadeDurationMs);

    // Smoothstep from the level at the fade's start: halfway through the 150 ms, the level is
    // exactly halfway there.
    hoverLevel = hoverFrom + (hoverTo - hoverFrom) * t * t * (3.0f - 2.0f * t);

    if (t >= 1.0f)
        stopTimer();

    repaint();
}
