#include "processor/PluginProcessor.h"

// The processor's readers of the output stage: the auto-gain diagnostic for the editor.
// (The meter feed readers are inline in the header.)

juce::String MorvVeltraneAudioProcessor::getAutoGainDebugText() const
{
    return engine.autoGain.getAutoGainDebugText();
}
