#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Functions on parameter trees that bring a state into slot form: what every A/B slot blob,
// host chunk slot and clipboard state holds (the migration marker, no "isStateA" or
// "presetName" root property, no "bypassOn" PARAM child).

// Removes the root properties "isStateA" and "presetName" and the "bypassOn" PARAM children.
void stripNonSlotState (juce::ValueTree& tree);

// Removes every direct "PARAM" child whose "id" is `id`, last to first.
void removeParamChildren (juce::ValueTree& tree, const juce::String& id);

// Replaces dest's `id` PARAM children by a copy of source's first one, appended last.
// False (and dest without such a child) when source has none.
bool copyParamValue (const juce::ValueTree& source, juce::ValueTree& dest, const juce::String& id);

// Gives the tree the bypass parameter's current value, so that replacing the parameter tree with
// it leaves the bypass alone: the bypass belongs to no slot and no preset. Every direct child that
// names the bypass (of any type: JUCE finds a parameter's child by its "id" alone) is replaced by
// one PARAM child holding the parameter's value, not the tree's, which may lag behind until JUCE's
// timer flushes it.
void giveCurrentBypassValue (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters);

// Gives every direct PARAM child whose "value" is present but not a finite number the current
// value of its parameter, so that NaN or infinity from outside data never reaches a parameter.
void replaceNonFiniteParamValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters);

// Sets the "value" of every PARAM node that names a parameter to that parameter's default.
void resetParamsToDefaults (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters);
