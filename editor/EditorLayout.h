#pragma once

// The editor's fixed layout: every child's rectangle (x, y, width, height) in its parent's
// coordinates. The window never resizes, so these are plain numbers. The artwork generator draws
// the backgrounds' names and section lines from the same table, so nothing it prints ends up
// under a control. Header-only and free of JUCE so that the generator can include it.
namespace EditorLayout
{
struct Box
{
    int x, y, w, h;

    constexpr int right() const noexcept { return x + w; }
    constexpr int bottom() const noexcept { return y + h; }
    constexpr int centreX() const noexcept { return x + w / 2; }
    constexpr int centreY() const noexcept { return y + h / 2; }
};

inline constexpr int width = 752;
inline constexpr int height = 608;

// The top bar, built from the right edge: "BYP", "+", "B" and "A" (a touching pair), ">", the
// preset display and "<" (one bar with rounded outer ends).
inline constexpr int topBarY = 15;
inline constexpr int topBarHeight = 34;
inline constexpr int topBarButtonStep = 46; // a 34-pixel button and a 12-pixel gap
inline constexpr Box prevPresetButton { 172, topBarY, 34, topBarHeight };
inline constexpr Box bypassButton { width - 98, topBarY, 50, topBarHeight };
inline constexpr Box extraPanelButton { bypassButton.x - topBarButtonStep, topBarY, 34, topBarHeight };
inline constexpr Box stateBButton { extraPanelButton.x - topBarButtonStep, topBarY, 34, topBarHeight };
inline constexpr Box stateAButton { stateBButton.x - 34, topBarY, 34, topBarHeight };
inline constexpr Box nextPresetButton { stateAButton.x - topBarButtonStep, topBarY, 34, topBarHeight };
inline constexpr Box presetDisplayButton { 206, topBarY, nextPresetButton.x - 206, topBarHeight };

// The six style knobs in two rows, then the bottom row of small knobs.
inline constexpr Box fetMixKnob { 48, 112, 128, 128 };
inline constexpr Box tubeMixKnob { 208, 112, 128, 128 };
inline constexpr Box tapeMixKnob { 368, 112, 128, 128 };
inline constexpr Box sslMixKnob { 48, 304, 128, 128 };
inline constexpr Box ureiMixKnob { 208, 304, 128, 128 };
inline constexpr Box neveMixKnob { 368, 304, 128, 128 };
inline constexpr Box inputGainKnob { 48, 480, 64, 64 };
inline constexpr Box lowCutKnob { 144, 480, 64, 64 };
inline constexpr Box depthKnob { 240, 480, 64, 64 };
inline constexpr Box toneTiltKnob { 336, 480, 64, 64 };
inline constexpr Box highCutKnob { 432, 480, 64, 64 };
inline constexpr Box outputGainKnob { 552, 480, 64, 64 };

// The hit box over the logo and the options panel it opens.
inline constexpr Box optionsToggleButton { 32, 0, 128, 64 };
inline constexpr Box optionsPanel { 8, 72, 240, 288 };
inline constexpr Box manualButton { 56, 152, 128, 32 };
inline constexpr Box websiteButton { 56, 192, 128, 32 };
inline constexpr Box shortcutsButton { 56, 232, 128, 32 };

// The extra-controls panel and the V3 panel share one place at the right.
inline constexpr Box extraControlsPanel { 504, 72, 240, 328 };
inline constexpr Box v3Panel { 504, 72, 240, 328 };
inline constexpr Box cleanModeButton { 56, 24, 128, 32 };
inline constexpr Box clipModeButton { 56, 64, 128, 32 };
inline constexpr Box clarityButton { 56, 104, 128, 32 };
inline constexpr Box autoGainButton { 56, 144, 128, 32 };
inline constexpr Box v3Button { 56, 24, 128, 32 };
// The V3 amount knob sits 24 pixels higher than the extra controls' knobs, so that the five lines
// of the auto-gain read-out below it (10.5-pixel text, 52.5 pixels) end 12 pixels above the
// panel's edge, clear of its rounded corners.
inline constexpr Box v3AmountKnob { 88, 168, 64, 64 };
inline constexpr Box v3AmountLabel { 88, 240, 64, 16 };
inline constexpr Box autoGainDebugLabel { 16, 260, 208, 56 };
inline constexpr Box outputHpfKnob { 16, 192, 64, 64 };
inline constexpr Box globalMixKnob { 88, 192, 64, 64 };
inline constexpr Box outputLpfKnob { 160, 192, 64, 64 };
inline constexpr Box hpfLabel { 16, 264, 64, 16 };
inline constexpr Box mixLabel { 88, 264, 64, 16 };
inline constexpr Box lpfLabel { 160, 264, 64, 16 };
inline constexpr Box versionLabel { 16, 296, 208, 16 };

inline constexpr Box levelMeter { 560, 128, 48, 272 };

// The bypass overlay dims everything below the top bar.
inline constexpr int topBarBottom = 60;
inline constexpr Box bypassOverlay { 0, topBarBottom, width, height - topBarBottom };
} // namespace EditorLayout
