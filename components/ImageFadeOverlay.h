#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An image that covers the component (centred, cropped on the longer side) at an opacity that
// fades between 0 and 1 with a 150 ms smoothstep. Click-through.
class ImageFadeOverlay : public juce::Component, private juce::Timer
{
public:
    ImageFadeOverlay();
    ~ImageFadeOverlay() override;

    void setImage (juce::Image newImage);
    void setOpacity (float newOpacity);
    void fadeTo (bool visible);

    float getOpacity() const noexcept { return opacity; }
    bool isFading() const noexcept { return isTimerRunning(); }
    float getFadeTarget() const noexcept { return fadeToOpacity; }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    juce::Image image;
    float opacity = 0.0f;
    float fadeFromOpacity = 0.0f;
    float fadeToOpacity = 0.0f;
    juce::uint32 fadeStartMs = 0;
    int fadeDurationMs = 150;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageFadeOverlay)
};
