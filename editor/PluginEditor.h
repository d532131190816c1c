#pragma once

#include "components/BarButton.h"
#include "components/EmbeddedDialogStack.h"
#include "components/EphemeralOverlay.h"
#include "components/ImageFadeOverlay.h"
#include "components/InfoPanel.h"
#include "components/InteractiveSlider.h"
#include "components/LEDBar.h"
#include "components/MorvDSPHitboxLNF.h"
#include "components/OptionsPanelToggleHitboxButton.h"
#include "components/ScopedMorvDefaultLookAndFeel.h"
#include "components/TransparentCalloutLaf_Global.h"
#include "components/VeltLookAndFeel.h"
#include "editor/AbCompare.h"
#include "editor/KeyboardShortcuts.h"
#include "editor/ModeButtons.h"
#include "editor/PresetBar.h"
#include "editor/PresetCatalogue.h"
#include "editor/PresetMenu.h"
#include "editor/PresetSaveDelete.h"
#include "editor/SidePanels.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class MorvVeltraneAudioProcessor;

// The plug-in's window: a fixed 752 x 608 editor on a mode background, with a top bar (the hit
// box over the logo, "<", the preset display, ">", "A", "B", "+" and "BYP"), six style knobs, a
// level meter, a bottom row of six small knobs and three side panels that are hidden at first.
//
// The window is the hub: it builds and lays out its children, routes clicks, parameter changes,
// processor broadcasts and timer ticks, and keeps its layers stacked. What each area does lives
// in a unit of its own, which the window owns and wires: the mode buttons and backgrounds, the
// dialogs, the preset catalogue, bar, menu and save/delete flows, A/B compare, the side panels
// and the keyboard shortcuts. The children are public so that the units (and the tests) can
// reach them by name. Message thread, except parameterChanged.
class MorvVeltraneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::Button::Listener,
                                          public juce::ChangeListener,
                                          public juce::AudioProcessorValueTreeState::Listener,
                                          public juce::AsyncUpdater,
                                          public juce::ComponentListener,
                                          public juce::Timer
{
public:
    explicit MorvVeltraneAudioProcessorEditor (MorvVeltraneAudioProcessor& processor);
    ~MorvVeltraneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void timerCallback() override;

    //==============================================================================
    // Shared by the units.

    // Re-applies the stacking of the layers: backgrounds at the back, then the knobs and meter,
    // the bypass overlay, the visible panels, the top bar, the flashes, open menus and, on top of
    // everything, an open dialog.
    void refreshPanelsAndOverlays();

    // A short flash of a button's own shape over it: white and one pulse after a click; the A/B
    // copy marks its target with two red pulses.
    void flashButtonOverlay (juce::Component& button, float alpha, juce::Colour colour = juce::Colours::white,
                             int pulses = 1);

    // The window's call-out menus (the preset browser and the A/B state menu) sit in a box with the
    // transparent look and no arrow. launchMenuBox opens one, the caller places it, then
    // fadeInMenuBox has the window watch it and fades it in. releaseMenuBox lets go of a box for
    // good (its animation, the window's listener and look) and dismisses it.
    juce::CallOutBox& launchMenuBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area);
    void fadeInMenuBox (juce::CallOutBox& box);
    void releaseMenuBox (juce::CallOutBox& box);

    // Brings the bypass overlay in line with a known bypass value: shown (alpha 0.8) or hidden,
    // faded unless `immediately`.
    void showBypassState (bool on, bool immediately);

    bool isShuttingDown() const noexcept { return shuttingDown; }
    bool areShortcutsEnabled() const;

    MorvVeltraneAudioProcessor& getProcessor() noexcept { return audioProcessor; }
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept;
    TransparentCalloutLaf_Global* getCalloutLookAndFeel() const noexcept { return calloutLookAndFeel.get(); }

    ModeButtons& getModeButtons() noexcept { return modeButtons; }
    MorvDialog::EmbeddedDialogStack& getDialogs() noexcept { return dialogs; }
    PresetCatalogue& getPresetCatalogue() noexcept { return presetCatalogue; }
    PresetBar& getPresetBar() noexcept { return presetBar; }
    PresetMenu& getPresetMenu() noexcept { return presetMenu; }
    PresetSaveDelete& getPresetSaveDelete() noexcept { return presetSaveDelete; }
    AbCompare& getAbCompare() noexcept { return abCompare; }
    SidePanels& getSidePanels() noexcept { return sidePanels; }
    KeyboardShortcuts& getKeyboardShortcuts() noexcept { return keyboardShortcuts; }

private:
    // Keeps the embedded typefaces as JUCE's default while the window is open.
    ScopedMorvDefaultLookAndFeel defaultLookAndFeel;

    int lastPresetRevision = -1;
    int lastFeatureRevision = -1;
    MorvVeltraneAudioProcessor& audioProcessor;

public:
    //==============================================================================
    // Children, in construction order.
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

    void addKnob (InteractiveSlider& knob, const juce::String& knobType, float fontHeight);
    void addPanelKnob (InteractiveSlider& knob, const juce::String& parameterId);
    void addPanelLabel (juce::Label& label, const juce::String& text);
    void addBarButton (BarButton& button, bool clickingToggles);
    void addAttachedToggleButton (BarButton& button, const juce::String& parameterId,
                                  std::unique_ptr<ButtonAttachment>& attachment);
    std::unique_ptr<SliderAttachment> makeSliderAttachment (const juce::String& parameterId, juce::Slider& slider);

    // Pending changes of the parameters the window listens to, carried from any thread to the
    // next asynchronous update on the message thread.
    std::atomic<bool> bypassPending { false };
    std::atomic<bool> cleanModePending { false };
    std::atomic<bool> clarityAutoGainPending { false };
    std::atomic<bool> clipModePending { false };
    std::atomic<bool> pendingBypassOn { false };
    bool bypassOverlayShown = false;

    std::unique_ptr<TransparentCalloutLaf_Global> calloutLookAndFeel;
    std::unique_ptr<MorvDSPHitboxLNF> hitboxLookAndFeel;
    bool shuttingDown = false;

    // True while the constructor runs: the attachments then set the switches' first states,
    // which reach buttonClicked as clicks but are no clicks of the user's.
    bool opening = true;

    std::unique_ptr<SliderAttachment> inputGainAttachment, lowCutAttachment, toneTiltAttachment, highCutAttachment,
        depthAttachment, outputGainAttachment, fetMixAttachment, tubeMixAttachment, tapeMixAttachment,
        sslMixAttachment, ureiMixAttachment, neveMixAttachment, outputHpfAttachment, globalMixAttachment,
        outputLpfAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment, autoGainAttachment, clarityAttachment;

    //==============================================================================
    // The units, built after the children they drive and gone before them.
    ModeButtons modeButtons { *this };
    MorvDialog::EmbeddedDialogStack dialogs { *this };
    PresetCatalogue presetCatalogue;
    PresetBar presetBar { *this };
    PresetMenu presetMenu { *this };
    PresetSaveDelete presetSaveDelete { *this };
    AbCompare abCompare { *this };
    SidePanels sidePanels { *this };
    KeyboardShortcuts keyboardShortcuts { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvVeltraneAudioProcessorEditor)
};

// Gives a flash overlay a button's corner radius and rounded corners.
void matchButtonShape (EphemeralOverlay& overlay, const BarButton& button);
