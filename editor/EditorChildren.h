#pragma once

#include "components/BarButton.h"
#include "components/EphemeralOverlay.h"
#include "components/ImageFadeOverlay.h"
#include "components/InfoPanel.h"
#include "components/InteractiveSlider.h"
#include "components/LEDBar.h"
#include "components/MorvDSPHitboxLNF.h"
#include "components/OptionsPanelToggleHitboxButton.h"
#include "components/ScopedMorvDefaultLookAndFeel.h"
#include "components/VeltLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class MorvVeltraneAudioProcessor;

// Every child of the plug-in's window: the backgrounds, the knobs and their names, the top bar,
// the three side panels with their buttons, the overlays and the meter, with the look-and-feels
// they are drawn with and the attachments that tie them to the parameters.
//
// The widgets are constructed with their texts and fonts; buildChildren adds them to the window
// (or to their panel), styles and attaches them, and layOutChildren places them from the fixed
// layout table. What the children do when clicked is wired by the window. The children are
// public so that every unit (and every test) reaches them by name. Message thread.
class EditorChildren
{
public:
    // The window the children live in, the listener that hears every button's clicks and the
    // parameter tree the attachments use; the meter reads the processor's levels.
    EditorChildren (juce::Component& window, juce::Button::Listener& clickListener,
                    juce::AudioProcessorValueTreeState& tree, MorvVeltraneAudioProcessor& meterSource);

    // Adds, styles and attaches every child, in the order the window is built in: the background
    // overlays (their images are set before), the main knobs, the panels, the panels' buttons,
    // knobs and labels, the top bar, the button styles, the bypass switch's attachment, then the
    // overlays and the meter.
    void buildChildren();

    // Places every child from the layout table; the backgrounds cover the whole window and the
    // bypass overlay all of it below the top bar.
    void layOutChildren();

    // Closes any inline value editor of the fifteen parameter knobs.
    void dismissInlineEditors();

    // Ends the gesture of a parameter knob still held down (the window closing under the
    // pointer), while the attachments are there to tell the host.
    void endKnobGestures();

    // Takes the hit box's look-and-feel off it and deletes it.
    void releaseHitboxLookAndFeel();

private:
    juce::Component& window;
    juce::Button::Listener& clickListener;
    juce::AudioProcessorValueTreeState& tree;

    // Keeps the embedded typefaces as JUCE's default while the window is open; made before any
    // child, gone after all of them.
    ScopedMorvDefaultLookAndFeel defaultLookAndFeel;

    // The hit box's look; declared before the widgets, so it outlives them.
    std::unique_ptr<MorvDSPHitboxLNF> hitboxLookAndFeel;

public:
    //==============================================================================
    // The children, in construction order, after the look-and-feel they are drawn with.
    VeltLookAndFeel veltLookAndFeel;
    juce::Image backgroundImage;
    ImageFadeOverlay mode1BackgroundOverlay; // VELTTER
    ImageFadeOverlay mode2BackgroundOverlay; // CLEAN

    InteractiveSlider fetMixKnob, tubeMixKnob, tapeMixKnob, sslMixKnob, ureiMixKnob, neveMixKnob;
    InteractiveSlider inputGainKnob, lowCutKnob, toneTiltKnob, highCutKnob, depthKnob, outputGainKnob;
    InteractiveSlider outputHpfKnob, globalMixKnob, outputLpfKnob;
    juce::Label hpfLabel, mixLabel, lpfLabel;

    BarButton presetDisplayButton, prevPresetButton, nextPresetButton;
    BarButton stateAButton, stateBButton, extraPanelButton, bypassButton;

    InfoPanel optionsPanel;
    OptionsPanelToggleHitboxButton optionsToggleButton;
    InfoPanel extraControlsPanel;
    InfoPanel v3Panel;

    BarButton manualButton, websiteButton, shortcutsButton;
    BarButton clipModeButton, cleanModeButton, clarityButton, autoGainButton, v3Button;
    InteractiveSlider v3AmountKnob;
    juce::Label v3AmountLabel, autoGainDebugLabel;

    EphemeralOverlay bypassOverlay;
    EphemeralOverlay presetFlashOverlay;
    EphemeralOverlay buttonFlashOverlay;
    LEDBar levelMeter;
    juce::Label versionLabel;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    std::array<InteractiveSlider*, 15> parameterKnobs() noexcept;
    void addKnob (InteractiveSlider& knob, const juce::String& knobType, float fontHeight);
    void addPanelKnob (InteractiveSlider& knob, const juce::String& parameterId);
    void addPanelLabel (juce::Label& label, const juce::String& text);
    void addBarButton (BarButton& button, bool clickingToggles);
    void addAttachedToggleButton (BarButton& button, const juce::String& parameterId,
                                  std::unique_ptr<ButtonAttachment>& attachment);
    std::unique_ptr<SliderAttachment> makeSliderAttachment (const juce::String& parameterId, juce::Slider& slider);

    // Declared after the widgets, so each goes before the widget it is attached to: one for each
    // of the fifteen parameter knobs, in the order they are added, and the three switches'.
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::unique_ptr<ButtonAttachment> bypassAttachment, autoGainAttachment, clarityAttachment;

    JUCE_DECLARE_NON_COPYABLE (EditorChildren)
};
