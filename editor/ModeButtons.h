#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class EditorChildren;
class MorvVeltraneAudioProcessor;

// Choice parameters with three choices ("cleanMode", "clipMode"). The index is clamped to 0..2
// and is 0 for a parameter the tree does not have; setting goes through one change gesture so
// the host records one step per click.
int getChoiceParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id);
int cycleChoiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id);
void setChoiceParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int index);

// True when the parameter exists and its normalised value is above 0.5.
bool isParameterOn (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

// Turns an on/off parameter over in one change gesture; nothing for a parameter the tree does
// not have.
void toggleParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

// The buttons that show the modes and switches (clean mode, clip mode, clarity, auto gain, V3)
// and the mode backgrounds. Everything here is derived from the parameters and the processor's
// V3 settings; nothing is stored. Message thread.
class ModeButtons
{
public:
    ModeButtons (EditorChildren& children, juce::AudioProcessorValueTreeState& tree,
                 MorvVeltraneAudioProcessor& processor);

    void updateCleanModeButton();
    void updateClipModeButton();
    void updateClarityAndAutoGainButtons();
    void updateV3Button();

    // Every button above, as after a preset load.
    void updateAll();

    // A click on a mode button (or the M key for the clean mode) steps its mode on; a click on
    // V3 turns it over.
    void cycleCleanMode();
    void cycleClipMode();
    void toggleV3();

    // Shows the background of the current clean mode: a 150 ms cross-fade when animated,
    // at once otherwise.
    void updateBackgroundForCleanMode (bool animated);

private:
    EditorChildren& children;
    juce::AudioProcessorValueTreeState& tree;
    MorvVeltraneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (ModeButtons)
};
