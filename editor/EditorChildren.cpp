/*
 * Creates, styles and positions the editor window's child controls: the top-bar buttons, the
 * twelve main knobs, three hidden side panels with their buttons, knobs and labels, the overlays
 * and the level meter. buildChildren adds each control to the window or a panel, routes button
 * clicks to one shared click listener, and ties parameter controls to the
 * AudioProcessorValueTreeState through attachments kept in this object. layOutChildren only sets
 * bounds from fixed EditorLayout boxes, so it can run again without re-adding anything. The
 * helpers at the end act on all fifteen parameter knobs at once, and releaseHitboxLookAndFeel
 * detaches the hit box's look-and-feel before destroying it.
 */
#include "editor/EditorChildren.h"

#include "components/EmbeddedFonts.h"
#include "editor/ButtonColours.h"
#include "editor/EditorLayout.h"
#include "processor/Parameters.h"

namespace
{
// Copies an EditorLayout box field by field: x and y give the position, w and h the size.
juce::Rectangle<int> toRect (const EditorLayout::Box& box)
{
    return { box.x, box.y, box.w, box.h };
}
} // namespace

// Only constructs the controls with their captions and fonts. Nothing is added to the window until
// buildChildren runs.
EditorChildren::EditorChildren (juce::Component& windowToFill, juce::Button::Listener& clickListenerToUse,
                                juce::AudioProcessorValueTreeState& treeToUse, MorvVeltraneAudioProcessor& meterSource)
    : window (windowToFill),
      clickListener (clickListenerToUse),
      tree (treeToUse),
      presetDisplayButton ("Default", makeMontserratMediumFontWithFallbacks (17.0f)),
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
      levelMeter (meterSource)
{
}

//==============================================================================
void EditorChildren::buildChildren()
{
    // The two background overlays are added first, so every later child is stacked in front of
    // them. Both cover the whole window.
    for (auto* overlay : { &mode1BackgroundOverlay, &mode2BackgroundOverlay })
    {
        window.addAndMakeVisible (*overlay);
        overlay->setBounds (window.getLocalBounds());
    }

    // The knobs of the main face, in the order they are added: the six style knobs, then the
    // bottom row. The two cut knobs show whole hertz and their filter's curve; the output knob,
    // white, edits its value in black.
    struct MainKnob
    {
        InteractiveSlider& knob;
        const char* parameterId;
        const char* knobType;
        float fontHeight;
        const char* filterParam;
    };
    const MainKnob mainKnobs[] = {
        { fetMixKnob, ParamIDs::fetMix, "pink", 26.0f, nullptr },
        { tubeMixKnob, ParamIDs::tubeMix, "red", 26.0f, nullptr },
        { tapeMixKnob, ParamIDs::tapeMix, "orange", 26.0f, nullptr },
        { sslMixKnob, ParamIDs::sslMix, "green", 26.0f, nullptr },
        { ureiMixKnob, ParamIDs::ureiMix, "yellow", 26.0f, nullptr },
        { neveMixKnob, ParamIDs::neveMix, "blue", 26.0f, nullptr },
        { inputGainKnob, ParamIDs::inputGain, "black", 14.0f, nullptr },
        { lowCutKnob, ParamIDs::lowCutFreq, "black", 14.0f, "hpf" },
        { depthKnob, ParamIDs::depthGain, "black", 14.0f, nullptr },
        { toneTiltKnob, ParamIDs::toneTilt, "black", 14.0f, nullptr },
        { highCutKnob, ParamIDs::highCutFreq, "black", 14.0f, "lpf" },
        { outputGainKnob, ParamIDs::outputGain, "white", 14.0f, nullptr },
    };
    for (const auto& k : mainKnobs)
    {
        addKnob (k.knob, k.knobType, k.fontHeight);
        if (k.filterParam != nullptr)
        {
            // Only rows with a filter tag get these two properties; the tag is "hpf" or "lpf" as
            // given in the table.
            k.knob.getProperties().set ("integerDisplay", true);
            k.knob.getProperties().set ("filterParam", k.filterParam);
        }
        // The attachment is made after styling. It gives the knob the parameter's range and value
        // and keeps the two in step.
        sliderAttachments.push_back (makeSliderAttachment (k.parameterId, k.knob));
    }
    // Overrides the white text colour that addKnob gave every knob.
    outputGainKnob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);

    // The side panels, hidden until asked for.
    for (auto* panel : { &extraControlsPanel, &v3Panel, &optionsPanel })
    {
        // Added and then hidden, so the panels stay in the window's child list and only need to be
        // made visible later.
        window.addAndMakeVisible (*panel);
        panel->setOpaque (false);
        panel->setVisible (false);
    }

    // The invisible hit box over the logo that opens the options panel.
    window.addAndMakeVisible (optionsToggleButton);
    optionsToggleButton.setButtonText ({});
    // All four button colours are transparent, so the hit box draws nothing visible.
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        optionsToggleButton.setColour (id, juce::Colours::transparentBlack);
    optionsToggleButton.setWantsKeyboardFocus (false);
    // The look-and-feel is owned here. releaseHitboxLookAndFeel detaches it from the button before
    // resetting it.
    hitboxLookAndFeel = std::make_unique<MorvDSPHitboxLNF>();
    optionsToggleButton.setLookAndFeel (hitboxLookAndFeel.get());

    // Extra-controls panel: the mode buttons and the two attached switches.
    for (auto* button : { &clipModeButton, &cleanModeButton })
    {
        // These two mode buttons have no attachment; their clicks reach only the click listener.
        extraControlsPanel.addAndMakeVisible (*button);
        button->addListener (&clickListener);
        button->setOutlined (true);
    }
    // Unlike the mode buttons, these two toggle on click and are bound to their parameters.
    addAttachedToggleButton (clarityButton, ParamIDs::clarityOn, clarityAttachment);
    addAttachedToggleButton (autoGainButton, ParamIDs::autoGainOn, autoGainAttachment);

    // V3 panel: the switch, the amount knob (not a parameter) and the auto-gain read-out.
    v3Panel.addAndMakeVisible (v3Button);
    v3Button.addListener (&clickListener);
    v3Button.setOutlined (true);
    // The amount knob has no attachment, so its value lives only in the knob.
    v3Panel.addAndMakeVisible (v3AmountKnob);
    v3AmountKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    v3AmountKnob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    v3AmountKnob.getProperties().set ("knob_type", "white");
    v3AmountKnob.setInlineFontHeight (16.0f);
    v3AmountKnob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
    v3AmountKnob.getProperties().set ("valueSuffix", "x");
    // Range 0 to 5 in steps of 0.01; an Alt double-click returns it to 1.0.
    v3AmountKnob.setRange (0.0, 5.0, 0.01);
    v3AmountKnob.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);
    v3Panel.addAndMakeVisible (v3AmountLabel);
    v3AmountLabel.setText ("v3 amt", juce::dontSendNotification);
    v3AmountLabel.setFont (makeMontserratMediumFont (16.0f));
    v3AmountLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    v3AmountLabel.setJustificationType (juce::Justification::centred);
    v3AmountLabel.setInterceptsMouseClicks (false, false);
    // No text is set here; the label starts empty.
    v3Panel.addAndMakeVisible (autoGainDebugLabel);
    autoGainDebugLabel.setFont (makeMontserratMediumFont (10.5f));
    autoGainDebugLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.88f));
    autoGainDebugLabel.setJustificationType (juce::Justification::topLeft);
    autoGainDebugLabel.setInterceptsMouseClicks (false, false);

    // Options panel buttons.
    for (auto* button : { &manualButton, &websiteButton, &shortcutsButton })
    {
        optionsPanel.addAndMakeVisible (*button);
        button->addListener (&clickListener);
        button->setOutlined (false);
    }

    // Extra-controls panel knobs with their names.
    addPanelKnob (outputHpfKnob, ParamIDs::outputHpf);
    // Each panel knob is added, then attached, then given its label beneath.
    sliderAttachments.push_back (makeSliderAttachment (ParamIDs::outputHpf, outputHpfKnob));
    addPanelLabel (hpfLabel, "hpf");
    addPanelKnob (globalMixKnob, ParamIDs::globalMix);
    globalMixKnob.getProperties().set ("valueSuffix", "%");
    sliderAttachments.push_back (makeSliderAttachment (ParamIDs::globalMix, globalMixKnob));
    addPanelLabel (mixLabel, "mix");
    addPanelKnob (outputLpfKnob, ParamIDs::outputLpf);
    sliderAttachments.push_back (makeSliderAttachment (ParamIDs::outputLpf, outputLpfKnob));
    addPanelLabel (lpfLabel, "lpf");

    extraControlsPanel.addAndMakeVisible (versionLabel);
    // The version comes from the JucePlugin_VersionString build macro.
    versionLabel.setText ("Veltrane v" + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
    versionLabel.setFont (makeMontserratBoldFont (16.0f));
    versionLabel.setColour (juce::Label::textColourId, juce::Colour::fromString ("FFD368AC"));
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);

    // Top bar.
    for (auto* button : { &prevPresetButton, &nextPresetButton })
    {
        // The preset arrows are momentary and never take keyboard focus.
        addBarButton (*button, false);
        button->brightText = true;
        button->setWantsKeyboardFocus (false);
    }
    addBarButton (presetDisplayButton, false);
    presetDisplayButton.textJustification = juce::Justification::centred;
    presetDisplayButton.brightText = true;
    // The preset display fires on mouse-down, not on release.
    presetDisplayButton.setTriggeredOnMouseDown (true);
    presetDisplayButton.getProperties().set ("isPresetDisplay", true);
    addBarButton (stateAButton, false);
    addBarButton (stateBButton, false);
    // extraPanelButton and bypassButton toggle their state on click; the other top-bar buttons do
    // not.
    addBarButton (extraPanelButton, true);
    // Follows the panel's visibility. The panel was hidden above, so this starts as "+".
    extraPanelButton.setText (extraControlsPanel.isVisible() ? "-" : "+");
    addBarButton (bypassButton, true);

    for (auto* button : { &prevPresetButton, &presetDisplayButton, &nextPresetButton, &stateAButton, &stateBButton,
                          &extraPanelButton, &bypassButton })
    {
        button->setOutlined (false);
        button->setHoverBlend();
        button->setCornerRadius (12.0f);
    }
    // The flags run top-left, top-right, bottom-left, bottom-right. The left button of each pair
    // rounds its left corners and the right button its right ones, so each pair reads as one pill.
    prevPresetButton.setRoundedCorners (true, false, true, false);
    stateAButton.setRoundedCorners (true, false, true, false);
    nextPresetButton.setRoundedCorners (false, true, false, true);
    stateBButton.setRoundedCorners (false, true, false, true);
    // Square corners, since the display sits between the two arrows.
    presetDisplayButton.setCornerRadius (0.0f);

    // Panel buttons: filled, all corners rounded.
    for (auto* button : { &clipModeButton, &cleanModeButton, &clarityButton, &autoGainButton, &v3Button,
                          &manualButton, &websiteButton, &shortcutsButton })
    {
        // Runs after the panel setup, so it overrides the earlier setOutlined(true) on the mode
        // buttons and v3Button; they end up filled without an outline.
        button->setOutlined (false);
        button->setFilled();
        button->setCornerRadius (12.0f);
    }
    // Only these two get colours here; the other panel buttons get none in this method.
    setBarButtonColours (manualButton, toggleButtonColours (false));
    setBarButtonColours (websiteButton, toggleButtonColours (false));

    // bypassButton already toggles on click, so the attachment can mirror its state to the bypass
    // parameter.
    bypassAttachment = std::make_unique<ButtonAttachment> (tree, ParamIDs::bypassOn, bypassButton);

    // Overlays and the meter.
    window.addChildComponent (bypassOverlay);
    bypassOverlay.setInterceptsMouseClicks (false, false);
    bypassOverlay.fillColour = juce::Colours::black;
    bypassOverlay.setCornerRadius (0.0f);
    window.addChildComponent (presetFlashOverlay);
    presetFlashOverlay.fillColour = juce::Colours::white;
    presetFlashOverlay.setCornerRadius (0.0f);
    window.addAndMakeVisible (levelMeter);
    levelMeter.setOpaque (false);
}

// Styles a main-face knob: rotary drag, no separate text box, the given inline font height and
// white text.
void EditorChildren::addKnob (InteractiveSlider& knob, const juce::String& knobType, float fontHeight)
{
    window.addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.getProperties().set ("knob_type", knobType);
    knob.setInlineFontHeight (fontHeight);
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
}

void EditorChildren::addPanelKnob (InteractiveSlider& knob, const juce::String& parameterId)
{
    extraControlsPanel.addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.getProperties().set ("knob_type", "white");
    knob.getProperties().set ("integerDisplay", true);
    // Only the output filter ids get a filter tag; the mix knob gets none.
    if (parameterId == ParamIDs::outputHpf)
        knob.getProperties().set ("filterParam", "hpf");
    else if (parameterId == ParamIDs::outputLpf)
        knob.getProperties().set ("filterParam", "lpf");
    knob.setInlineFontHeight (16.0f);
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);

    // An Alt double-click resets the knob to the parameter's default, converted from its
    // normalised 0 to 1 form into the knob's real range. With an unknown id there is no parameter
    // and no reset value.
    if (auto* parameter = tree.getParameter (parameterId))
        knob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                        juce::ModifierKeys::altModifier);
}

void EditorChildren::addPanelLabel (juce::Label& label, const juce::String& text)
{
    extraControlsPanel.addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeMontserratMediumFont (16.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

void EditorChildren::addBarButton (BarButton& button, bool clickingToggles)
{
    window.addAndMakeVisible (button);
    button.addListener (&clickListener);
    // Only toggling buttons keep a toggle state; the others stay momentary.
    if (clickingToggles)
        button.setClickingTogglesState (true);
}

void EditorChildren::addAttachedToggleButton (BarButton& button, const juce::String& parameterId,
                                              std::unique_ptr<ButtonAttachment>& attachment)
{
    extraControlsPanel.addAndMakeVisible (button);
    button.addListener (&clickListener);
    button.setClickingTogglesState (true);
    // Replaces any attachment already held in the given slot.
    attachment = std::make_unique<ButtonAttachment> (tree, parameterId, button);
}

std::unique_ptr<EditorChildren::SliderAttachment> EditorChildren::makeSliderAttachment (const juce::String& parameterId,
                                                                                        juce::Slider& slider)
{
    // The attachment links nothing for an unknown id, so the knob keeps its own value.
    return std::make_unique<SliderAttachment> (tree, parameterId, slider);
}

//==============================================================================
void EditorChildren::layOutChildren()
{
    namespace L = EditorLayout;

    // Each control takes its fixed box from EditorLayout. Only the overlays follow the window's
    // current size.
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
    mode1BackgroundOverlay.setBounds (window.getLocalBounds());
    mode2BackgroundOverlay.setBounds (window.getLocalBounds());
    // Covers everything below the top bar. jmax keeps the height at zero rather than negative on a
    // very short window: for example, height 500 with topBarBottom 60 gives 440.
    bypassOverlay.setBounds (0, L::topBarBottom, window.getWidth(), juce::jmax (window.getHeight() - L::topBarBottom, 0));
}

//==============================================================================
std::array<InteractiveSlider*, 15> EditorChildren::parameterKnobs() noexcept
{
    // The fifteen knobs bound to parameters: the twelve main knobs and the three panel knobs,
    // without v3AmountKnob. The order differs from the build table, and the callers here only
    // iterate over it.
    return { &fetMixKnob, &tubeMixKnob, &tapeMixKnob, &sslMixKnob, &ureiMixKnob, &neveMixKnob,
             &inputGainKnob, &lowCutKnob, &toneTiltKnob, &highCutKnob, &depthKnob, &outputGainKnob,
             &outputHpfKnob, &globalMixKnob, &outputLpfKnob };
}

void EditorChildren::dismissInlineEditors()
{
    // Closes any open inline value editor on every parameter knob.
    for (auto* knob : parameterKnobs())
        knob->dismissInlineEditor();
}

void EditorChildren::endKnobGestures()
{
    // Ends any drag gesture still in progress on every parameter knob.
    for (auto* knob : parameterKnobs())
        knob->endDragGesture();
}

void EditorChildren::releaseHitboxLookAndFeel()
{
    // The button lets go of the look-and-feel before it is destroyed, so it never points at a
    // freed object; these two lines must stay in this order.
    optionsToggleButton.setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
}
