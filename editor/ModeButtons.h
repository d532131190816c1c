#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MorvVeltraneAudioProcessorEditor;

// Choice parameters with three choices ("cleanMode", "clipMode"). The index is clamped to 0..2
// and is 0 for a parameter the tree does not have; setting goes through one change gesture so
// the host records one step per click.
int getChoiceParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id);
int cycleChoiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id);
void setChoiceParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int index);

// True when the parameter exists and its normalised value is above 0.5.
bool isParameterOn (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

// The buttons that show the modes and switches (clean mode, clip mode, clarity, auto gain, V3)
// and the mode backgrounds. Everything here is derived from the parameters and the processor's
// V3 settings; nothing is stored. Message thread.
class ModeButtons
{
public:
    explicit ModeButtons (MorvVeltraneAudioProcessorEditor& editorToUse);

    void updateCleanModeButton();
    void updateClipModeButton();
    void updateClarityAndAutoGainButtons();
    void updateV3Button();

    // Every button above, as after a preset load.
    void updateAll();

    // Shows the background of the current clean mode: a 150 ms cross-fade when animated,
    // at once otherwise.
    void updateBackgroundForCleanMode (bool animated);

private:
    MorvVeltraneAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (ModeButtons)
};
