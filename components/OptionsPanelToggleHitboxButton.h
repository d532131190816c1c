#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The invisible hit area over the logo that opens the options panel. It keeps its own hover
// level, faded over 150 ms with a smoothstep curve, which MorvDSPHitboxLNF draws as a dark plate.
class OptionsPanelToggleHitboxButton : public juce::TextButton,
                                       private juce::Timer
{
public:
    OptionsPanelToggleHitboxButton() = default;
    ~OptionsPanelToggleHitboxButton() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Starts a fade from the current level to `target` (clamped to 0..1).
    void startHoverFade (float target);

    // Current hover amount, 0..1.
    float getHoverLevel() const noexcept { return hoverLevel; }

    // True while a fade is running.
    bool isFading() const noexcept { return isTimerRunning(); }

    static constexpr int fadeDurationMs = 150;

private:
    void timerCallback() override;

    float hoverLevel = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsPanelToggleHitboxButton)
};
