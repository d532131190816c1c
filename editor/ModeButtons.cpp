#include "editor/ModeButtons.h"

#include "editor/ButtonColours.h"
#include "editor/PluginEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
const char* const cleanModeTexts[] = { "VELT", "VELTTER", "CLEAN" };
const char* const clipModeTexts[] = { "OFF", "SAFE", "AGGRO" };

int clampChoice (int index) noexcept
{
    return juce::jlimit (0, 2, index);
}
} // namespace

int getChoiceParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return 0;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return clampChoice (choice->getIndex());

    return clampChoice (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())));
}

void setChoiceParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int index)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return;

    const auto normalised = parameter->convertTo0to1 ((float) clampChoice (index));
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

int cycleChoiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    const auto next = (getChoiceParameterIndex (tree, id) + 1) % 3;
    setChoiceParameterIndex (tree, id, next);
    return next;
}

bool isParameterOn (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* parameter = tree.getParameter (id);
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

//==============================================================================
ModeButtons::ModeButtons (MorvVeltraneAudioProcessorEditor& editorToUse)
    : editor (editorToUse)
{
}

void ModeButtons::updateCleanModeButton()
{
    const auto index = getChoiceParameterIndex (editor.getValueTreeState(), ParamIDs::cleanMode);
    editor.cleanModeButton.setButtonText (cleanModeTexts[index]);
    setBarButtonColours (editor.cleanModeButton, modeButtonColours (index));
}

void ModeButtons::updateClipModeButton()
{
    const auto index = getChoiceParameterIndex (editor.getValueTreeState(), ParamIDs::clipMode);
    editor.clipModeButton.setButtonText (clipModeTexts[index]);
    setBarButtonColours (editor.clipModeButton, modeButtonColours (index));
}

void ModeButtons::updateClarityAndAutoGainButtons()
{
    auto& tree = editor.getValueTreeState();
    const auto clarity = isParameterOn (tree, ParamIDs::clarityOn);
    const auto autoGain = isParameterOn (tree, ParamIDs::autoGainOn);

    editor.clarityButton.setButtonText (clarity ? "CLARITY" : "TILT");
    setBarButtonColours (editor.clarityButton, toggleButtonColours (clarity));
    setBarButtonColours (editor.autoGainButton, toggleButtonColours (autoGain));
}

void ModeButtons::updateV3Button()
{
    auto& processor = editor.getProcessor();
    const auto on = processor.getV3Enabled();

    editor.v3Button.setButtonText (on ? "V3 ON" : "V3 OFF");
    setBarButtonColours (editor.v3Button, toggleButtonColours (on));
    editor.v3AmountKnob.setValue (processor.getV3Amount(), juce::dontSendNotification);
    editor.v3Button.setEnabled (true);
    editor.v3AmountKnob.setEnabled (true);
}

void ModeButtons::updateAll()
{
    updateClipModeButton();
    updateCleanModeButton();
    updateClarityAndAutoGainButtons();
}

void ModeButtons::updateBackgroundForCleanMode (bool animated)
{
    const auto index = getChoiceParameterIndex (editor.getValueTreeState(), ParamIDs::cleanMode);

    if (animated)
    {
        editor.mode1BackgroundOverlay.fadeTo (index == 1);
        editor.mode2BackgroundOverlay.fadeTo (index == 2);
    }
    else
    {
        editor.mode1BackgroundOverlay.setOpacity (index == 1 ? 1.0f : 0.0f);
        editor.mode2BackgroundOverlay.setOpacity (index == 2 ? 1.0f : 0.0f);
    }

    // The CLEAN image lies at the very back, the VELTTER image just in front of it, and both
    // behind every other child; the base image is the window's own painting.
    editor.mode1BackgroundOverlay.toBack();
    editor.mode2BackgroundOverlay.toBack();
}
