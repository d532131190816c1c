#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A translucent rounded rectangle whose component alpha fades in, fades out or flashes in
// pulses, then hides itself. Click-through. Each tick advances the fade by exactly 1/60 s.
class EphemeralOverlay : public juce::Component, public juce::Timer
{
public:
    EphemeralOverlay();
    ~EphemeralOverlay() override;

    void setCornerRadius (float radius);
    void show (float alpha);
    void hide();
    void startFlash (float peakAlpha, int fadeInMilliseconds, int fadeOutMilliseconds, int pulses);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    int phase = 0; // 0 flash, 1 fade-in (show), 2 fade-out (hide)
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float targetAlpha = 0.2f;
    float startAlpha = 0.0f;
    float elapsedSeconds = 0.0f;
    bool fadingOut = false;
    int pulseCount = 0;
    float cornerRadius = 8.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomLeft = true, roundBottomRight = true;
    juce::Colour fillColour { 0x33ffffff };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
