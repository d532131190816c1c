#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MorvVeltraneAudioProcessor;

// Stereo output meter: two columns of fifteen round LEDs fed by the processor's meter feed.
// The displayed level rises at once and falls at a fixed rate per 16 ms tick; LEDs between two
// thresholds glow partly, and every brightness eases towards its target.
class LEDBar : public juce::Component, public juce::Timer
{
public:
    static constexpr int numLeds = 15;

    explicit LEDBar (MorvVeltraneAudioProcessor& processorToUse);
    ~LEDBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void resetLevels();
    void layoutLeds();
    // Moves one column's brightness towards the targets for level x (dB); true when an LED
    // changed visibly.
    bool updateBrightness (float* brightness, float x);

    // Brightness an LED aims for at displayed level x (dB).
    float targetBrightness (int led, float x) const noexcept;
    static juce::Colour litColour (int led);

    MorvVeltraneAudioProcessor& processor;
    const float thresholds[numLeds] { -65.0f, -50.0f, -45.0f, -40.0f, -35.0f, -30.0f, -26.0f, -22.0f,
                                      -18.0f, -15.0f, -12.0f, -10.0f, -7.0f, -3.0f, -0.5f };
    bool laidOut = false;
    juce::Rectangle<float> leftRects[numLeds], rightRects[numLeds];
    float leftBrightness[numLeds] {}, rightBrightness[numLeds] {};
    int lastCounter = 0;
    int staleTicks = 0;
    float leftLevelDb = -100.0f, rightLevelDb = -100.0f;
    float fallPerTick = 1.3125f;
    float attack = 0.45f;
    float release = 0.15f;
    float darkBelow = 0.08f;
    float partialMin = 0.1f;
    float partialMax = 0.92f;
    float snap = 0.002f;
    float repaintDelta = 0.003f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEDBar)
};
