#pragma once

#include "editor/EditorTestSupport.h"
#include "processor/Parameters.h"

#include <map>
#include <vector>

namespace veltrane::test
{
// A second plug-in window of the process, straight on the desktop: the one test window owns the
// mouse, so this one is driven by programmatic clicks only.
inline void showOnDesktop (juce::Component& editor)
{
    editor.setVisible (true);
    editor.addToDesktop (0);
}

// The items of an open state menu, top to bottom (the buttons of the box's content).
inline std::vector<BarButton*> stateMenuItems (juce::CallOutBox* box)
{
    std::vector<BarButton*> items;
    if (box == nullptr || box->getNumChildComponents() == 0)
        return items;

    auto* menu = box->getChildComponent (0);
    for (auto* child : menu->getChildren())
        if (auto* item = dynamic_cast<BarButton*> (child))
            items.push_back (item);
    return items;
}

inline BarButton* stateMenuItem (juce::CallOutBox* box, const juce::String& text)
{
    for (auto* item : stateMenuItems (box))
        if (item->getButtonText() == text)
            return item;
    return nullptr;
}

// Every call-out box the editor holds as a child (open menus, and boxes still fading away).
inline int countCallOutBoxes (juce::Component& editor)
{
    int boxes = 0;
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::CallOutBox*> (child) != nullptr && child->isVisible())
            ++boxes;
    return boxes;
}

// Runs a flash to its end, tick by tick (the overlay advances 1/60 s per tick whatever the clock
// says), and counts how often it reached its peak.
inline int countFlashPulses (EphemeralOverlay& overlay)
{
    int peaks = 0;
    bool atPeak = false;
    for (int tick = 0; tick < 600 && overlay.isVisible(); ++tick)
    {
        overlay.timerCallback();
        const auto peak = overlay.getAlpha() >= overlay.targetAlpha - 1.0e-4f;
        if (peak && ! atPeak)
            ++peaks;
        atPeak = peak;
    }
    EXPECT_FALSE (overlay.isVisible()) << "the flash never ended";
    return peaks;
}

// The real values of every parameter, by id.
inline std::map<juce::String, float> parameterValues (MorvVeltraneAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
    return values;
}

inline std::map<juce::String, float> trackedValues (MorvVeltraneAudioProcessor& processor)
{
    auto values = parameterValues (processor);
    values.erase (ParamIDs::bypassOn);
    return values;
}

inline float parameterValue (MorvVeltraneAudioProcessor& processor, const juce::String& id)
{
    return parameterValues (processor)[id];
}

// A preset other than the default one, from the factory folder.
inline juce::String someFactoryPresetOtherThanDefault (MorvVeltraneAudioProcessor& processor)
{
    for (const auto& id : processor.getPresetManager()->getPresetIds())
        if (id.startsWith ("Factory/") && id != "Factory/Default")
            return id;
    ADD_FAILURE() << "no factory preset besides the default";
    return {};
}

inline BarButton& slotButton (MorvVeltraneAudioProcessorEditor& editor, int slot)
{
    return slot == 0 ? editor.stateAButton : editor.stateBButton;
}

// The flash layer shows a white click flash over the button.
inline void expectWhiteFlashOver (MorvVeltraneAudioProcessorEditor& editor, juce::Component& button, float alpha)
{
    auto& overlay = editor.buttonFlashOverlay;
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.fillColour, juce::Colours::white);
    EXPECT_FLOAT_EQ (overlay.targetAlpha, alpha);
    EXPECT_EQ (overlay.pulseCount, 1);
    EXPECT_EQ (overlay.getParentComponent(), button.getParentComponent());
    EXPECT_EQ (overlay.getBounds(), button.getBounds());
}

// The flash layer shows the copy target's red double flash over the slot's button, in the
// button's own shape.
inline void expectRedDoubleFlashOver (MorvVeltraneAudioProcessorEditor& editor, int slot)
{
    auto& overlay = editor.buttonFlashOverlay;
    auto& button = slotButton (editor, slot);
    ASSERT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.fillColour, juce::Colour (0xffb84444));
    EXPECT_FLOAT_EQ (overlay.targetAlpha, 0.4f);
    EXPECT_EQ (overlay.fadeInMs, 60);
    EXPECT_EQ (overlay.fadeOutMs, 260);
    EXPECT_EQ (overlay.getBounds(), button.getBounds());
    EXPECT_EQ (overlay.roundTopLeft, button.roundTopLeft);
    EXPECT_EQ (overlay.roundTopRight, button.roundTopRight);
    EXPECT_EQ (overlay.roundBottomLeft, button.roundBottomLeft);
    EXPECT_EQ (overlay.roundBottomRight, button.roundBottomRight);
    EXPECT_EQ (countFlashPulses (overlay), 2);
}
} // namespace veltrane::test
