#pragma once

#include "components/FocusKeepingTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Parses a number typed by the user: digits, an optional leading '+' or '-', and at most one
// decimal mark, which may be '.' or ',' (a text holding both, or either twice, is rejected, so
// thousands separators never pass). No spaces, exponents or other characters. The result does not
// depend on the process locale. Returns false when the text is not such a number.
bool parseLocaleNumber (const juce::String& text, double& result);

// The same, but keeps at most `maxDecimals` digits after the decimal mark, cut in the text itself
// (toward zero), so a typed "1.15" gives the double nearest to 1.15 rather than 1.14.
bool parseLocaleNumberCut (const juce::String& text, int maxDecimals, double& result);

// The image knob of the editor: a rotary slider with a fine drag (Shift), a value read-out that
// fades out after release and an inline value editor opened by a double click.
//
// Value texts are set per knob by component properties: "integerDisplay" (bool), "valueSuffix"
// (String, appended to the text and accepted after a typed number), "filterParam" ("hpf" or
// "lpf": the low/high-cut's OFF zones) and "knob_type" (the cap image and the inline font).
class InteractiveSlider : public juce::Slider,
                          private juce::Timer
{
public:
    // The one-line field shown over the knob while a value is typed.
    class InlineEditLabel : public juce::Label
    {
    public:
        // Its text editor; Return runs onReturn (when set) once the key handling has finished. It
        // keeps the focus the double click gave it (FocusKeepingTextEditor.h).
        class InlineConfirmTextEditor : public FocusKeepingTextEditor
        {
        public:
            std::function<void()> onReturn;

            void returnPressed() override;
        };

        juce::Colour editTextColour;
        juce::Font editFont { 18.0f };

        // How long a focus loss that took the window's own focus with it waits before it closes
        // the field: long enough for a window manager's focus change around a click.
        static constexpr int windowFocusSettleMs = 150;

    protected:
        juce::TextEditor* createEditorComponent() override;

        // A focus lost inside the window closes the field at once, as JUCE's label does. One
        // lost with the window's focus (a click-to-focus window manager takes the focus to the
        // host's window for a moment around each click, the one into this field included) is
        // judged once the focus has settled: the field stays if it has the focus back by then.
        void textEditorFocusLost (juce::TextEditor&) override;
    };

    InteractiveSlider();
    ~InteractiveSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    // Closes an open inline editor without changing the value and without the read-out wait.
    void dismissInlineEditor();

    // Ends a press that no release will end (the window closing under a held button) as a
    // release would: the host hears the end of the drag's gesture. Nothing while no mouse button
    // is held on the knob.
    void endDragGesture();

    // Shows the value read-out at full opacity.
    void showReadout();

    // Montserrat Medium for the black and white knobs, Jost Black for the coloured ones, at the
    // knob's inline font height.
    juce::Font getInlineEditorFont() const;
    void setInlineFontHeight (float height) noexcept { inlineFontHeight = height; }
    float getInlineFontHeight() const noexcept { return inlineFontHeight; }

    bool isInlineEditActive() const noexcept { return inlineEditActive; }
    juce::Label* getInlineEditLabel() const noexcept { return dynamic_cast<juce::Label*> (inlineLabel.get()); }
    float getReadoutAlpha() const noexcept { return readoutAlpha; }

private:
    void timerCallback() override;
    int dragPixelsFor (const juce::MouseEvent&) const noexcept;
    bool isVelocityDrag (const juce::ModifierKeys&) const noexcept;
    void measureDragFrom (juce::Point<float> position);
    void commitInlineEdit (const juce::String& typedText);
    void setValueInOneGesture (double newValue);
    void inlineEditorHidden (InlineEditLabel& label);
    void retireLabel (InlineEditLabel& label);

    juce::WeakReference<juce::Component> inlineLabel;
    bool fadeRunning = false;
    juce::uint32 fadeStartMs = 0;
    float readoutAlpha = 0.0f;
    bool inlineEditActive = false;
    int dragPixels = 500;
    int fineDragPixels = 4000;

    // The drag in progress. JUCE's absolute drag measures the pointer from where the drag began,
    // at one sensitivity: when Shift is pressed or released part-way, the pointer's position
    // handed to JUCE is shifted sideways so that its measure gives the current value at that
    // moment, and the value goes on from there at the new sensitivity. The same happens on the
    // first absolute move after a velocity drag (Ctrl, Alt or Cmd held), which moved the value
    // without JUCE's absolute measure. A velocity drag itself goes by each move's length alone, so
    // it gets no new shift: Shift changes nothing there.
    int dragPixelsNow = dragPixels;
    juce::Point<float> dragStart, lastDragPosition;
    double dragStartProportion = 0.0;
    float dragOffsetX = 0.0f;
    bool velocityMovedValue = false;
    float inlineFontHeight = 18.0f;

    // A closed label is deleted from the message loop rather than inside its own editor-hide
    // callback, which JUCE's Label is still running when the edit ends.
    std::vector<std::unique_ptr<InlineEditLabel>> retiredLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};
