/*
 * Upgrades a saved parameter tree once: migrateStateTree skips invalid or already-marked trees,
 * walks the rest through the recursive migrateFilterOffSentinels, and only then sets the marker,
 * so later loads leave the tree untouched.
 */
#include "processor/state/StateMigration.h"

#include "processor/Parameters.h"

#include <cmath>

void migrateStateTree (juce::ValueTree& tree)
{
    if (! tree.isValid() || tree.hasProperty ("filterOffSentinelsVersion"))
        return;

    migrateFilterOffSentinels (tree);
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
}

void migrateFilterOffSentinels (juce::ValueTree node)
{
    if (node.hasType ("PARAM"))
    {
        const auto id = node.getProperty ("id").toString();
        const auto value = (float) node.getProperty ("value");

        // Old stored values of 10 and 20000 become 0 and 20001, which TrackedValues shows as OFF.
        if (isLowCutParamId (id) && std::abs (value - 10.0f) <= 1.0e-4f)
            node.setProperty ("value", 0.0, nullptr);
        else if (isHighCutParamId (id) && std::abs (value - 20000.0f) <= 1.0e-4f)
            node.setProperty ("value", 20001.0, nullptr);
    }

    for (int i = 0; i < node.getNumChildren(); ++i)
        migrateFilterOffSentinels (node.getChild (i));
}
