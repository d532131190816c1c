#include "editor/PluginEditor.h"

#include "components/EmbeddedFonts.h"
#include "components/EmbeddedImages.h"
#include "editor/EditorLayout.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <BinaryData.h>

namespace
{
juce::Rectangle<int> toRect (const EditorLayout::Box& box)
{
    return { box.x, box.y, box.w, box.h };
}

// The parameters whose changes the window itself shows (the knobs and switches follow their
// own attachments).
const char* const listenedParameterIds[] = { ParamIDs::bypassOn, ParamIDs::cleanMode, ParamIDs::clipMode,
                                             ParamIDs::clarityOn, ParamIDs::autoGainOn };
} // namespace

//==============================================================================
MorvVeltraneAudioProcessorEditor::MorvVeltraneAudioProcessorEditor (MorvVeltraneAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      presetDisplayButton ("Default", makeMontserratMediumFont (17.0f)),
      prevPresetButton ("<", makeMontserratMediumFont (18.0f)),
      nextPresetButton (">", makeMontserratMediumFont (18.0f)),
      stateAButton ("A", makeMontserratMediumFont (18.0f)),
      stateBButton ("B", makeMontserratMediumFont (18.0f)),
      extraPanelButton ("+", makeMontserratMediumFont (23.0f)),
      bypassButton ("BYP", makeMontserratMediumFont (18.0f)),
      manualButton ("MANUAL", makeMontserratMediumFont (15.0f)),
      websiteButton ("WEBSITE", makeMontserratMediumFont (15.0f)),
      shortcutsButton ("SHORTCUTS", makeMontserratMediumFont (15.0f)),
      clipModeButton ("SAFE", makeMontserratMediumFont (15.0f)),
      cleanModeButton ("CLEAN", makeMontserratMediumFont (15.0f)),
      clarityButton ("CLARITY", makeMontserratMediumFont (15.0f)),
      autoGainButton ("AUTO GAIN", makeMontserratMediumFont (15.0f)),
      v3Button ("V3", makeMontserratMediumFont (15.0f)),
      levelMeter (p),
      presetCatalogue (p.getPresetManager(), [&p] { return p.getStateSlots().getLiveSlotInfo().presetId; })
{
    setLookAndFeel (&veltLookAndFeel);
    calloutLookAndFeel = std::make_unique<TransparentCalloutLaf_Global>();
    audioProcessor.addChangeListener (this);
    sidePanels.attach();

    // An open menu closes when a dialog opens; the dialog then lies above everything.
    dialogs.onBeforeShow = [this]
    {
        presetMenu.dismiss();
        abCompare.dismissStateMenu();
    };
    dialogs.onDialogsChanged = [this] { refreshPanelsAndOverlays(); };

    // Backgrounds: the base image is painted by the window; the other two modes fade over it.
    // Decoding them is most of the first window's opening time, so they are decoded side by side.
    const auto backgrounds = getEmbeddedImages ({ { BinaryData::VELT_BG_png, BinaryData::VELT_BG_pngSize },
                                                  { BinaryData::VELT_BG_VELTTER_png, BinaryData::VELT_BG_VELTTER_pngSize },
                                                  { BinaryData::VELT_BG_CLEAN_png, BinaryData::VELT_BG_CLEAN_pngSize } });
    backgroundImage = backgrounds[0];
    mode1BackgroundOverlay.setImage (backgrounds[1]);
    mode2BackgroundOverlay.setImage (backgrounds[2]);
    for (auto* overlay : { &mode1BackgroundOverlay, &mode2BackgroundOverlay })
    {
        addAndMakeVisible (*overlay);
        overlay->setBounds (getLocalBounds());
    }

    // The knobs of the main face.
    addKnob (fetMixKnob, "pink", 26.0f);
    fetMixAttachment = makeSliderAttachment (ParamIDs::fetMix, fetMixKnob);
    addKnob (tubeMixKnob, "red", 26.0f);
    tubeMixAttachment = makeSliderAttachment (ParamIDs::tubeMix, tubeMixKnob);
    addKnob (tapeMixKnob, "orange", 26.0f);
    tapeMixAttachment = makeSliderAttachment (ParamIDs::tapeMix, tapeMixKnob);
    addKnob (sslMixKnob, "green", 26.0f);
    sslMixAttachment = makeSliderAttachment (ParamIDs::sslMix, sslMixKnob);
    addKnob (ureiMixKnob, "yellow", 26.0f);
    ureiMixAttachment = makeSliderAttachment (ParamIDs::ureiMix, ureiMixKnob);
    addKnob (neveMixKnob, "blue", 26.0f);
    neveMixAttachment = makeSliderAttachment (ParamIDs::neveMix, neveMixKnob);
    addKnob (inputGainKnob, "black", 14.0f);
    inputGainAttachment = makeSliderAttachment (ParamIDs::inputGain, inputGainKnob);
    addKnob (lowCutKnob, "black", 14.0f);
    lowCutKnob.getProperties().set ("integerDisplay", true);
    lowCutKnob.getProperties().set ("filterParam", "hpf");
    lowCutAttachment = makeSliderAttachment (ParamIDs::lowCutFreq, lowCutKnob);
    addKnob (depthKnob, "black", 14.0f);
    depthAttachment = makeSliderAttachment (ParamIDs::depthGain, depthKnob);
    addKnob (toneTiltKnob, "black", 14.0f);
    toneTiltAttachment = makeSliderAttachment (ParamIDs::toneTilt, toneTiltKnob);
    addKnob (highCutKnob, "black", 14.0f);
    highCutKnob.getProperties().set ("integerDisplay", true);
    highCutKnob.getProperties().set ("filterParam", "lpf");
    highCutAttachment = makeSliderAttachment (ParamIDs::highCutFreq, highCutKnob);
    addKnob (outputGainKnob, "white", 14.0f);
    outputGainAttachment = makeSliderAttachment (ParamIDs::outputGain, outputGainKnob);
    outputGainKnob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);

    // The side panels, hidden until asked for.
    for (auto* panel : { &extraControlsPanel, &v3Panel, &optionsPanel })
    {
        addAndMakeVisible (*panel);
        panel->setOpaque (false);
        panel->setVisible (false);
    }

    // The invisible hit box over the logo that opens the options panel.
    addAndMakeVisible (optionsToggleButton);
    optionsToggleButton.setButtonText ({});
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        optionsToggleButton.setColour (id, juce::Colours::transparentBlack);
    optionsToggleButton.setWantsKeyboardFocus (false);
    hitboxLookAndFeel = std::make_unique<MorvDSPHitboxLNF>();
    optionsToggleButton.setLookAndFeel (hitboxLookAndFeel.get());
    optionsToggleButton.onClick = [this] { sidePanels.toggleOptionsPanel(); };

    // Extra-controls panel: the mode buttons and the two attached switches.
    for (auto* button : { &clipModeButton, &cleanModeButton })
    {
        extraControlsPanel.addAndMakeVisible (*button);
        button->addListener (this);
        button->setOutlined (true);
    }
    addAttachedToggleButton (clarityButton, ParamIDs::clarityOn, clarityAttachment);
    addAttachedToggleButton (autoGainButton, ParamIDs::autoGainOn, autoGainAttachment);

    // V3 panel: the switch, the amount knob (not a parameter) and the auto-gain read-out.
    v3Panel.addAndMakeVisible (v3Button);
    v3Button.addListener (this);
    v3Button.setOutlined (true);
    v3Panel.addAndMakeVisible (v3AmountKnob);
    v3AmountKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    v3AmountKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    v3AmountKnob.getProperties().set ("knob_type", "white");
    v3AmountKnob.setInlineFontHeight (16.0f);
    v3AmountKnob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
    v3AmountKnob.getProperties().set ("valueSuffix", "x");
    v3AmountKnob.setRange (0.0, 5.0, 0.01);
    v3AmountKnob.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);
    v3AmountKnob.setValue (audioProcessor.getV3Amount(), juce::dontSendNotification);
    v3AmountKnob.onValueChange = [this] { audioProcessor.setV3Amount ((float) v3AmountKnob.getValue()); };
    v3Panel.addAndMakeVisible (v3AmountLabel);
    v3AmountLabel.setText ("v3 amt", juce::dontSendNotification);
    v3AmountLabel.setFont (makeMontserratMediumFont (16.0f));
    v3AmountLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    v3AmountLabel.setJustificationType (juce::Justification::centred);
    v3AmountLabel.setInterceptsMouseClicks (false, false);
    v3Panel.addAndMakeVisible (autoGainDebugLabel);
    autoGainDebugLabel.setFont (makeMontserratMediumFont (10.5f));
    autoGainDebugLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.88f));
    autoGainDebugLabel.setJustificationType (juce::Justification::topLeft);
    autoGainDebugLabel.setInterceptsMouseClicks (false, false);

    // Options panel buttons.
    for (auto* button : { &manualButton, &websiteButton, &shortcutsButton })
    {
        optionsPanel.addAndMakeVisible (*button);
        button->addListener (this);
        button->setOutlined (false);
    }

    // Extra-controls panel knobs with their names.
    addPanelKnob (outputHpfKnob, ParamIDs::outputHpf);
    outputHpfAttachment = makeSliderAttachment (ParamIDs::outputHpf, outputHpfKnob);
    addPanelLabel (hpfLabel, "hpf");
    addPanelKnob (globalMixKnob, ParamIDs::globalMix);
    globalMixKnob.getProperties().set ("valueSuffix", "%");
    globalMixAttachment = makeSliderAttachment (ParamIDs::globalMix, globalMixKnob);
    addPanelLabel (mixLabel, "mix");
    addPanelKnob (outputLpfKnob, ParamIDs::outputLpf);
    outputLpfAttachment = makeSliderAttachment (ParamIDs::outputLpf, outputLpfKnob);
    addPanelLabel (lpfLabel, "lpf");

    extraControlsPanel.addAndMakeVisible (versionLabel);
    versionLabel.setText ("Veltrane v" + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
    versionLabel.setFont (makeMontserratBoldFont (16.0f));
    versionLabel.setColour (juce::Label::textColourId, juce::Colour::fromString ("FFD368AC"));
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);

    // Top bar.
    for (auto* button : { &prevPresetButton, &nextPresetButton })
    {
        addBarButton (*button, false);
        button->brightText = true;
        button->setWantsKeyboardFocus (false);
    }
    addBarButton (presetDisplayButton, false);
    presetDisplayButton.textJustification = juce::Justification::centred;
    presetDisplayButton.brightText = true;
    presetDisplayButton.setTriggeredOnMouseDown (true);
    presetDisplayButton.getProperties().set ("isPresetDisplay", true);
    addBarButton (stateAButton, false);
    addBarButton (stateBButton, false);
    abCompare.updateSlotButtons();
    stateAButton.onRightClick = [this] (const juce::MouseEvent&) { abCompare.showStateMenu (0, stateAButton); };
    stateBButton.onRightClick = [this] (const juce::MouseEvent&) { abCompare.showStateMenu (1, stateBButton); };
    addBarButton (extraPanelButton, true);
    extraPanelButton.setText (extraControlsPanel.isVisible() ? "-" : "+");
    extraPanelButton.onClick = [this] { sidePanels.toggleExtraControlsPanel(); };
    addBarButton (bypassButton, true);

    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton, &stateAButton, &stateBButton,
                          &extraPanelButton, &bypassButton })
    {
        button->setOutlined (false);
        button->setHoverBlend();
        button->setCornerRadius (12.0f);
    }
    prevPresetButton.setRoundedCorners (true, false, true, false);
    stateAButton.setRoundedCorners (true, false, true, false);
    nextPresetButton.setRoundedCorners (false, true, false, true);
    stateBButton.setRoundedCorners (false, true, false, true);
    presetDisplayButton.setCornerRadius (0.0f);

    // Panel buttons: filled, all corners rounded.
    for (auto* button : { &clipModeButton, &cleanModeButton, &clarityButton, &autoGainButton, &v3Button,
                          &manualButton, &websiteButton, &shortcutsButton })
    {
        button->setOutlined (false);
        button->setFilled();
        button->setCornerRadius (12.0f);
    }
    setBarButtonColours (manualButton, toggleButtonColours (false));
    setBarButtonColours (websiteButton, toggleButtonColours (false));
    sidePanels.updateShortcutsButton();

    bypassAttachment = std::make_unique<ButtonAttachment> (getValueTreeState(), ParamIDs::bypassOn, bypassButton);

    // Overlays and the meter.
    addChildComponent (bypassOverlay);
    bypassOverlay.setInterceptsMouseClicks (false, false);
    bypassOverlay.fillColour = juce::Colours::black;
    bypassOverlay.setCornerRadius (0.0f);
    addChildComponent (presetFlashOverlay);
    presetFlashOverlay.fillColour = juce::Colours::white;
    presetFlashOverlay.setCornerRadius (0.0f);
    addAndMakeVisible (levelMeter);
    levelMeter.setOpaque (false);

    // A plug-in that is bypassed when the window opens shows the overlay at once.
    showBypassState (isParameterOn (getValueTreeState(), ParamIDs::bypassOn), true);

    modeButtons.updateClipModeButton();
    modeButtons.updateCleanModeButton();
    modeButtons.updateClarityAndAutoGainButtons();
    modeButtons.updateV3Button();
    modeButtons.updateBackgroundForCleanMode (false);

    keyboardShortcuts.attach();

    for (auto* id : listenedParameterIds)
        getValueTreeState().addParameterListener (id, this);

    lastPresetRevision = audioProcessor.getPresetRevision();
    lastFeatureRevision = audioProcessor.getFeatureRevision();

    presetBar.updatePresetDisplay();

    startTimer (200);
    setSize (EditorLayout::width, EditorLayout::height);
    opening = false;
}

MorvVeltraneAudioProcessorEditor::~MorvVeltraneAudioProcessorEditor()
{
    stopTimer();
    shuttingDown = true;

    sidePanels.detach();
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);

    dialogs.closeAll();

    for (auto* knob : { &fetMixKnob, &tubeMixKnob, &tapeMixKnob, &sslMixKnob, &ureiMixKnob, &neveMixKnob,
                        &inputGainKnob, &lowCutKnob, &toneTiltKnob, &highCutKnob, &depthKnob, &outputGainKnob,
                        &outputHpfKnob, &globalMixKnob, &outputLpfKnob })
        knob->dismissInlineEditor();

    audioProcessor.removeChangeListener (this);
    for (auto* id : listenedParameterIds)
        getValueTreeState().removeParameterListener (id, this);
    cancelPendingUpdate();

    keyboardShortcuts.detach();
    presetMenu.dismissForShutdown();
    abCompare.dismissStateMenu();
    calloutLookAndFeel.reset();

    optionsToggleButton.setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
    setLookAndFeel (nullptr);
}

juce::AudioProcessorValueTreeState& MorvVeltraneAudioProcessorEditor::getValueTreeState() noexcept
{
    return audioProcessor.getValueTreeState();
}

bool MorvVeltraneAudioProcessorEditor::areShortcutsEnabled() const
{
    return audioProcessor.getUiShortcutsEnabled();
}

//==============================================================================
void MorvVeltraneAudioProcessorEditor::addKnob (InteractiveSlider& knob, const juce::String& knobType, float fontHeight)
{
    addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.getProperties().set ("knob_type", knobType);
    knob.setInlineFontHeight (fontHeight);
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
}

void MorvVeltraneAudioProcessorEditor::addPanelKnob (InteractiveSlider& knob, const juce::String& parameterId)
{
    extraControlsPanel.addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.getProperties().set ("knob_type", "white");
    knob.getProperties().set ("integerDisplay", true);
    if (parameterId == ParamIDs::outputHpf)
        knob.getProperties().set ("filterParam", "hpf");
    else if (parameterId == ParamIDs::outputLpf)
        knob.getProperties().set ("filterParam", "lpf");
    knob.setInlineFontHeight (16.0f);
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);

    if (auto* parameter = getValueTreeState().getParameter (parameterId))
        knob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                        juce::ModifierKeys::altModifier);
}

void MorvVeltraneAudioProcessorEditor::addPanelLabel (juce::Label& label, const juce::String& text)
{
    extraControlsPanel.addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeMontserratMediumFont (16.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

void MorvVeltraneAudioProcessorEditor::addBarButton (BarButton& button, bool clickingToggles)
{
    addAndMakeVisible (button);
    button.addListener (this);
    if (clickingToggles)
        button.setClickingTogglesState (true);
}

void MorvVeltraneAudioProcessorEditor::addAttachedToggleButton (BarButton& button, const juce::String& parameterId,
                                                                std::unique_ptr<ButtonAttachment>& attachment)
{
    extraControlsPanel.addAndMakeVisible (button);
    button.addListener (this);
    button.setClickingTogglesState (true);
    attachment = std::make_unique<ButtonAttachment> (getValueTreeState(), parameterId, button);
}

std::unique_ptr<MorvVeltraneAudioProcessorEditor::SliderAttachment>
    MorvVeltraneAudioProcessorEditor::makeSliderAttachment (const juce::String& parameterId, juce::Slider& slider)
{
    // The attachment links nothing for an unknown id, so the knob keeps its own value.
    return std::make_unique<SliderAttachment> (getValueTreeState(), parameterId, slider);
}

//==============================================================================
void MorvVeltraneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

void MorvVeltraneAudioProcessorEditor::resized()
{
    namespace L = EditorLayout;

    prevPresetButton.setBounds (toRect (L::prevPresetButton));
    bypassButton.setBounds (toRect (L::bypassButton));
    extraPanelButton.setBounds (toRect (L::extraPanelButton));
    stateBButton.setBounds (toRect (L::stateBButton));
    stateAButton.setBounds (toRect (L::stateAButton));
    nextPresetButton.setBounds (toRect (L::nextPresetButton));
    presetDisplayButton.setBounds (toRect (L::presetDisplayButton));

    fetMixKnob.setBounds (toRect (L::fetMixKnob));
    tubeMixKnob.setBounds (toRect (L::tubeMixKnob));
    tapeMixKnob.setBounds (toRect (L::tapeMixKnob));
    sslMixKnob.setBounds (toRect (L::sslMixKnob));
    ureiMixKnob.setBounds (toRect (L::ureiMixKnob));
    neveMixKnob.setBounds (toRect (L::neveMixKnob));
    inputGainKnob.setBounds (toRect (L::inputGainKnob));
    lowCutKnob.setBounds (toRect (L::lowCutKnob));
    depthKnob.setBounds (toRect (L::depthKnob));
    toneTiltKnob.setBounds (toRect (L::toneTiltKnob));
    highCutKnob.setBounds (toRect (L::highCutKnob));
    outputGainKnob.setBounds (toRect (L::outputGainKnob));

    optionsToggleButton.setBounds (toRect (L::optionsToggleButton));
    optionsPanel.setBounds (toRect (L::optionsPanel));
    manualButton.setBounds (toRect (L::manualButton));
    websiteButton.setBounds (toRect (L::websiteButton));
    shortcutsButton.setBounds (toRect (L::shortcutsButton));

    extraControlsPanel.setBounds (toRect (L::extraControlsPanel));
    v3Panel.setBounds (toRect (L::v3Panel));
    cleanModeButton.setBounds (toRect (L::cleanModeButton));
    clipModeButton.setBounds (toRect (L::clipModeButton));
    clarityButton.setBounds (toRect (L::clarityButton));
    autoGainButton.setBounds (toRect (L::autoGainButton));
    v3Button.setBounds (toRect (L::v3Button));
    v3AmountKnob.setBounds (toRect (L::v3AmountKnob));
    v3AmountLabel.setBounds (toRect (L::v3AmountLabel));
    autoGainDebugLabel.setBounds (toRect (L::autoGainDebugLabel));
    outputHpfKnob.setBounds (toRect (L::outputHpfKnob));
    globalMixKnob.setBounds (toRect (L::globalMixKnob));
    outputLpfKnob.setBounds (toRect (L::outputLpfKnob));
    hpfLabel.setBounds (toRect (L::hpfLabel));
    mixLabel.setBounds (toRect (L::mixLabel));
    lpfLabel.setBounds (toRect (L::lpfLabel));
    versionLabel.setBounds (toRect (L::versionLabel));

    levelMeter.setBounds (toRect (L::levelMeter));
    mode1BackgroundOverlay.setBounds (getLocalBounds());
    mode2BackgroundOverlay.setBounds (getLocalBounds());
    bypassOverlay.setBounds (0, L::topBarBottom, getWidth(), juce::jmax (getHeight() - L::topBarBottom, 0));

    refreshPanelsAndOverlays();
}

//==============================================================================
void MorvVeltraneAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // Every click is marked with a flash, except on the preset display (its menu opens instead).
    // The switches tied to parameters also "click" whenever their parameter changes (the first
    // states while the window opens, an A/B switch, a preset load, automation): only a click of
    // the mouse flashes them, or they would take the one flash layer away from the button that
    // was clicked.
    const auto attachedSwitch = button == &bypassButton || button == &clarityButton || button == &autoGainButton;
    if (auto* barButton = dynamic_cast<BarButton*> (button);
        barButton != nullptr && button != &presetDisplayButton && ! opening && (! attachedSwitch || button->isOver()))
        flashButtonOverlay (*barButton, 0.4f);

    if (button == &stateAButton)
        abCompare.selectSlot (0);
    else if (button == &stateBButton)
        abCompare.selectSlot (1);
    else if (button == &prevPresetButton)
        presetBar.stepPreset (-1);
    else if (button == &nextPresetButton)
        presetBar.stepPreset (+1);
    else if (button == &presetDisplayButton)
        presetMenu.togglePresetMenu();
    else if (button == &manualButton)
        sidePanels.openManual();
    else if (button == &websiteButton)
        sidePanels.openWebsite();
    else if (button == &shortcutsButton)
        sidePanels.toggleShortcuts();
    else if (button == &clipModeButton)
    {
        cycleChoiceParameter (getValueTreeState(), ParamIDs::clipMode);
        modeButtons.updateClipModeButton();
    }
    else if (button == &cleanModeButton)
    {
        cycleChoiceParameter (getValueTreeState(), ParamIDs::cleanMode);
        modeButtons.updateCleanModeButton();
    }
    else if (button == &v3Button)
    {
        audioProcessor.setV3Enabled (! audioProcessor.getV3Enabled());
        modeButtons.updateV3Button();
    }
}

// Any thread: only flags are set here; the message thread does the rest.
void MorvVeltraneAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParamIDs::bypassOn)
    {
        pendingBypassOn.store (newValue > 0.5f, std::memory_order_relaxed);
        bypassPending.store (true, std::memory_order_release);
    }
    else if (parameterID == ParamIDs::cleanMode)
        cleanModePending.store (true, std::memory_order_release);
    else if (parameterID == ParamIDs::clipMode)
        clipModePending.store (true, std::memory_order_release);
    else if (parameterID == ParamIDs::clarityOn || parameterID == ParamIDs::autoGainOn)
        clarityAutoGainPending.store (true, std::memory_order_release);
    else
        return;

    triggerAsyncUpdate();
}

void MorvVeltraneAudioProcessorEditor::handleAsyncUpdate()
{
    if (shuttingDown)
        return;

    bool changed = false;

    if (bypassPending.exchange (false, std::memory_order_acquire))
    {
        const auto on = pendingBypassOn.load (std::memory_order_relaxed);
        if (on != bypassOverlayShown)
        {
            showBypassState (on, false);
            changed = true;
        }
    }

    if (cleanModePending.exchange (false, std::memory_order_acquire))
    {
        modeButtons.updateCleanModeButton();
        modeButtons.updateV3Button();
        modeButtons.updateBackgroundForCleanMode (true);
        changed = true;
    }

    if (clipModePending.exchange (false, std::memory_order_acquire))
    {
        modeButtons.updateClipModeButton();
        changed = true;
    }

    if (clarityAutoGainPending.exchange (false, std::memory_order_acquire))
    {
        modeButtons.updateClarityAndAutoGainButtons();
        refreshPanelsAndOverlays();
        return;
    }

    if (changed)
        refreshPanelsAndOverlays();
}

void MorvVeltraneAudioProcessorEditor::showBypassState (bool on, bool immediately)
{
    bypassOverlayShown = on;

    if (immediately)
    {
        bypassOverlay.stopTimer();
        bypassOverlay.setAlpha (on ? 0.8f : 0.0f);
        bypassOverlay.setVisible (on);
        return;
    }

    bypassOverlay.toFront (false);
    if (on)
        bypassOverlay.show (0.8f);
    else
        bypassOverlay.hide();
}

void MorvVeltraneAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &audioProcessor || shuttingDown)
        return;

    bool changed = false;
    if (const auto featureRevision = audioProcessor.getFeatureRevision(); featureRevision != lastFeatureRevision)
    {
        lastFeatureRevision = featureRevision;
        changed = true;
    }

    if (const auto presetRevision = audioProcessor.getPresetRevision(); presetRevision != lastPresetRevision)
    {
        lastPresetRevision = presetRevision;
        presetBar.updatePresetDisplay();
        // A host state load may have changed the live slot and the shortcuts setting.
        abCompare.updateSlotButtons();
        sidePanels.updateShortcutsButton();
    }
    else if (! changed)
        return;

    refreshPanelsAndOverlays();
    repaint();
}

void MorvVeltraneAudioProcessorEditor::timerCallback()
{
    if (shuttingDown || ! v3Panel.isVisible())
        return;

    autoGainDebugLabel.setText (audioProcessor.getAutoGainDebugText(), juce::dontSendNotification);
}

void MorvVeltraneAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (shuttingDown || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    // Judged a moment later, once the box has finished hiding.
    juce::Component::SafePointer<MorvVeltraneAudioProcessorEditor> safeThis (this);
    juce::Timer::callAfterDelay (1, [safeThis]
    {
        if (safeThis != nullptr && ! safeThis->shuttingDown)
            safeThis->presetMenu.clearMenuHoverLock();
    });
}

void MorvVeltraneAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (shuttingDown)
        return;

    presetMenu.boxBeingDeleted (component);
    abCompare.boxBeingDeleted (component);
    presetMenu.clearMenuHoverLock();
}

void MorvVeltraneAudioProcessorEditor::handleCommandMessage (int commandId)
{
    keyboardShortcuts.handleCommand (commandId);
}

//==============================================================================
void MorvVeltraneAudioProcessorEditor::flashButtonOverlay (juce::Component& button, float alpha)
{
    buttonFlashOverlay.fillColour = juce::Colours::white;
    buttonFlashOverlay.setCornerRadius (12.0f);
    buttonFlashOverlay.repaint();

    if (auto* barButton = dynamic_cast<BarButton*> (&button))
    {
        buttonFlashOverlay.setCornerRadius (barButton->cornerRadius);
        buttonFlashOverlay.roundTopLeft = barButton->roundTopLeft;
        buttonFlashOverlay.roundTopRight = barButton->roundTopRight;
        buttonFlashOverlay.roundBottomLeft = barButton->roundBottomLeft;
        buttonFlashOverlay.roundBottomRight = barButton->roundBottomRight;
        buttonFlashOverlay.repaint();
    }

    auto* parent = button.getParentComponent() != nullptr ? button.getParentComponent() : this;
    if (buttonFlashOverlay.getParentComponent() != parent)
    {
        if (auto* oldParent = buttonFlashOverlay.getParentComponent())
            oldParent->removeChildComponent (&buttonFlashOverlay);
        buttonFlashOverlay.setVisible (true);
        parent->addChildComponent (buttonFlashOverlay, -1);
    }

    buttonFlashOverlay.setBounds (button.getBounds());
    buttonFlashOverlay.toFront (false);
    buttonFlashOverlay.startFlash (alpha, 60, 260, 1);
    refreshPanelsAndOverlays();
}

void MorvVeltraneAudioProcessorEditor::refreshPanelsAndOverlays()
{
    mode1BackgroundOverlay.toBack();
    mode2BackgroundOverlay.toBack();

    if (bypassOverlay.getParentComponent() == this)
        bypassOverlay.toFront (false);

    for (auto* panel : { &extraControlsPanel, &v3Panel, &optionsPanel })
        if (panel->isVisible())
            panel->toFront (false);

    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton, &stateAButton, &stateBButton,
                          &extraPanelButton, &bypassButton })
        button->toFront (false);
    optionsToggleButton.toFront (false);

    if (presetFlashOverlay.getParentComponent() == this)
        presetFlashOverlay.toFront (false);
    if (buttonFlashOverlay.getParentComponent() == this)
        buttonFlashOverlay.toFront (false);

    if (auto* box = presetMenu.getBox(); box != nullptr && box->isShowing())
        box->toFront (false);
    if (auto* box = abCompare.getBox(); box != nullptr && box->isShowing())
        box->toFront (false);

    // On top of everything: an open dialog, which takes the focus only when the focus is not
    // already inside it (a name field keeps its caret).
    dialogs.bringTopDialogToFront();
}
