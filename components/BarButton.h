#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The flat button of the whole interface: mode and switch buttons, A/B, the preset bar and its
// display, dialog and panel buttons, menu items.
//
// Two looks (plain, and filled with optional custom colours), per-corner rounding, a 150 ms
// hover fade, an optional dark outline, a 150 ms cross-fade when the text changes, a right-click
// action that never clicks the button, and a preset-display mode. Keys never click it.
//
// Component properties read: "hoverARGB" (int, filled look: fill blends toward it on hover),
// "menuHoverLock" (bool: keep the hover when the mouse leaves), "isPresetDisplay" (bool),
// "presetName" (String) and "presetDirty" (bool: a "*" after the name).
class BarButton : public juce::Button,
                  private juce::Timer
{
public:
    BarButton (const juce::String& name, const juce::Font& font);
    ~BarButton() override;

    std::function<void (const juce::MouseEvent&)> onRightClick;

    juce::Font font;
    bool selected = false;
    bool outlined = false;
    bool brightText = false;
    float cornerRadius = 12.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomLeft = true, roundBottomRight = true;
    bool filled = false;
    bool hoverBlend = false;
    bool customColours = false;
    juce::Colour customFill { 0x00000000 };
    juce::Colour customText { 0x00000000 };
    juce::Justification textJustification { juce::Justification::centred };
    int textInset = 0;

    // Sets the text at once, ending any cross-fade.
    void setText (const juce::String& newText);
    // Cross-fades to the text over 150 ms.
    void setTextAnimated (const juce::String& newText);
    void setSelected (bool shouldBeSelected);
    void setOutlined (bool shouldBeOutlined);
    // Stores the radius and rounds all four corners when it is above 0.001, else none.
    void setCornerRadius (float radius);
    void setRoundedCorners (bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);
    void setFilled();
    void setHoverBlend();
    void setFillAndTextColours (juce::Colour fill, juce::Colour text);
    void animateHoverTo (float target);

    float getHoverLevel() const noexcept { return hoverLevel; }
    float getTextFadeProgress() const noexcept { return textFadeProgress; }
    bool isTextFading() const noexcept { return textFading; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Width of a text laid out on one line in the font, whitespace included, rounded up.
    static int measureTextWidth (const juce::Font& font, const juce::String& text);

    // The longest prefix of the text that fits the width with "..." after it; the text itself
    // when it fits, "..." alone when not even that fits, empty for an empty text or width <= 0.
    static juce::String elideTextToWidth (const juce::Font& font, const juce::String& text, int maxWidth);

    // Where the preset display puts its line (" name ") and star inside a text area that
    // starts at `areaX` and is `areaWidth` wide.
    struct PresetDisplayLayout
    {
        juce::String line;     // " " + shown name + " "
        juce::String star;     // "*" or empty
        float x = 0.0f;        // left edge of the line
        int lineWidth = 0;
        int starWidth = 0;
    };
    static PresetDisplayLayout layoutPresetDisplay (const juce::Font& font, const juce::String& name, bool dirty,
                                                    int areaX, int areaWidth);

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void timerCallback() override;
    juce::Path makeShape (juce::Rectangle<float> area, float radius) const;

    bool rightButtonPressed = false;
    float hoverLevel = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;
    juce::String fadeFromText;
    juce::String fadeToText;
    float textFadeProgress = 1.0f;
    juce::uint32 textFadeStartMs = 0;
    bool textFading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};
