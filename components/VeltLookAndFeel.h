#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// The knobs' look-and-feel: draws a rotary slider as one of eight cap images, chosen by the
// slider's "knob_type" property and rotated to the slider's position, and maps every font onto
// the embedded typefaces. The caps carry their pointer at 12 o'clock.
class VeltLookAndFeel : public juce::LookAndFeel_V4
{
public:
    using KnobImageMap = std::map<juce::String, juce::Image>;

    VeltLookAndFeel();
    ~VeltLookAndFeel() override = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Rotates the cap image by start + position * (end - start) about its centre and scales it
    // to fit the slider, centred. Without a cap for the knob type, JUCE's own rotary knob.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    const KnobImageMap& getKnobImages() const noexcept { return knobImages; }

private:
    KnobImageMap knobImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltLookAndFeel)
};
