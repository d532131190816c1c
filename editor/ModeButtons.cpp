/*
 * Reads and writes the three-way mode choices and the on/off switches in the parameter tree, and
 * redraws the mode buttons and backgrounds from them. The free functions do the parameter work.
 * ModeButtons' update methods read the current values each time they run and set each button's
 * text and colours. The cycle and toggle methods change one value, then refresh only their own
 * button. The background cross-fade picks its overlay from the clean-mode index.
 */
#include "editor/ModeButtons.h"

#include "editor/ButtonColours.h"
#include "editor/EditorChildren.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
// Indexed by the clamped choice index, so each table needs exactly three entries.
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

    // A choice parameter gives its index directly. Any other type maps its normalised value back
    // to its range and rounds: in a linear 0..2 range, 0.5 becomes 1.0, which gives index 1.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return clampChoice (choice->getIndex());

    return clampChoice (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())));
}

void setChoiceParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int index)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return;

    // The index is clamped before conversion, so 5 sets choice 2. Begin, set and end form one host
    // gesture.
    const auto normalised = parameter->convertTo0to1 ((float) clampChoice (index));
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

int cycleChoiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    // Wraps past the last choice: 2 + 1 = 3, and 3 % 3 = 0, so the order is 0, 1, 2, 0.
    const auto next = (getChoiceParameterIndex (tree, id) + 1) % 3;
    setChoiceParameterIndex (tree, id, next);
    return next;
}

bool isParameterOn (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* parameter = tree.getParameter (id);
    // Compares the normalised value; a parameter missing from the tree reads as off.
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

void toggleParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    if (auto* parameter = tree.getParameter (id))
    {
        parameter->beginChangeGesture();
        // Jumps to the opposite end of the normalised range: below 0.5 becomes 1, anything else
        // becomes 0.
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 1.0f : 0.0f);
        parameter->endChangeGesture();
    }
}

//==============================================================================
ModeButtons::ModeButtons (EditorChildren& childrenToShow, juce::AudioProcessorValueTreeState& treeToRead,
                          MorvVeltraneAudioProcessor& processorToUse)
    : children (childrenToShow), tree (treeToRead), processor (processorToUse)
{
}

void ModeButtons::updateCleanModeButton()
{
    const auto index = getChoiceParameterIndex (tree, ParamIDs::cleanMode);
    children.cleanModeButton.setButtonText (cleanModeTexts[index]);
    setBarButtonColours (children.cleanModeButton, modeButtonColours (index));
}

void ModeButtons::updateClipModeButton()
{
    const auto index = getChoiceParameterIndex (tree, ParamIDs::clipMode);
    children.clipModeButton.setButtonText (clipModeTexts[index]);
    setBarButtonColours (children.clipModeButton, modeButtonColours (index));
}

void ModeButtons::updateClarityAndAutoGainButtons()
{
    const auto clarity = isParameterOn (tree, ParamIDs::clarityOn);
    const auto autoGain = isParameterOn (tree, ParamIDs::autoGainOn);

    // Only the clarity button changes its text; the auto-gain button changes colour alone.
    children.clarityButton.setButtonText (clarity ? "CLARITY" : "TILT");
    setBarButtonColours (children.clarityButton, toggleButtonColours (clarity));
    setBarButtonColours (children.autoGainButton, toggleButtonColours (autoGain));
}

void ModeButtons::updateV3Button()
{
    const auto on = processor.getV3Enabled();

    children.v3Button.setButtonText (on ? "V3 ON" : "V3 OFF");
    setBarButtonColours (children.v3Button, toggleButtonColours (on));
    // Set without notification, so no slider listener takes the refresh for a user change.
    children.v3AmountKnob.setValue (processor.getV3Amount(), juce::dontSendNotification);
    children.v3Button.setEnabled (true);
    children.v3AmountKnob.setEnabled (true);
}

void ModeButtons::updateAll()
{
    // The V3 button is not among these; it is refreshed only through updateV3Button.
    updateClipModeButton();
    updateCleanModeButton();
    updateClarityAndAutoGainButtons();
}

void ModeButtons::cycleCleanMode()
{
    cycleChoiceParameter (tree, ParamIDs::cleanMode);
    updateCleanModeButton();
}

void ModeButtons::cycleClipMode()
{
    cycleChoiceParameter (tree, ParamIDs::clipMode);
    updateClipModeButton();
}

void ModeButtons::toggleV3()
{
    // V3 state is held by the processor, so it goes through the processor's setter rather than the
    // parameter tree.
    processor.setV3Enabled (! processor.getV3Enabled());
    updateV3Button();
}

void ModeButtons::updateBackgroundForCleanMode (bool animated)
{
    // Index 0 (VELT) fades both overlays out and leaves the base image; 1 shows VELTTER; 2 shows
    // CLEAN.
    const auto index = getChoiceParameterIndex (tree, ParamIDs::cleanMode);

    if (animated)
    {
        children.mode1BackgroundOverlay.fadeTo (index == 1);
        children.mode2BackgroundOverlay.fadeTo (index == 2);
    }
    else
    {
        children.mode1BackgroundOverlay.setOpacity (index == 1 ? 1.0f : 0.0f);
        children.mode2BackgroundOverlay.setOpacity (index == 2 ? 1.0f : 0.0f);
    }

    // The CLEAN image lies at the very back, the VELTTER image just in front of it, and both
    // behind every other child; the base image is the window's own painting.
    children.mode1BackgroundOverlay.toBack();
    children.mode2BackgroundOverlay.toBack();
}
