// Migration of parameter states written before the filters had OFF values: such states used
// 10 Hz and 20000 Hz for a cut filter that was out of the way, which now mean OFF.

#include "processor/PluginProcessor.h"

#include <cmath>

void MorvVeltraneAudioProcessor::migrateStateTree (juce::ValueTree& tree)
{
    if (! tree.isValid() || tree.hasProperty ("filterOffSentinelsVersion"))
        return;

    migrateFilterOffSentinels (tree);
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
}

void MorvVeltraneAudioProcessor::migrateFilterOffSentinels (juce::ValueTree node)
{
    if (node.hasType ("PARAM"))
    {
        const auto id = node.getProperty ("id").toString();
        const auto value = (float) node.getProperty ("value");

        if (isLowCutParamId (id) && std::abs (value - 10.0f) <= 1.0e-4f)
            node.setProperty ("value", 0.0, nullptr);
        else if (isHighCutParamId (id) && std::abs (value - 20000.0f) <= 1.0e-4f)
            node.setProperty ("value", 20001.0, nullptr);
    }

    for (int i = 0; i < node.getNumChildren(); ++i)
        migrateFilterOffSentinels (node.getChild (i));
}
