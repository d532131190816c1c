#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Migration of parameter states written before the filters had OFF values: such states used
// 10 Hz and 20000 Hz for a cut filter that was out of the way, which now mean OFF. A state
// that carries the root property "filterOffSentinelsVersion" (whatever its value) is current.

// Migrates an unmarked tree and marks it. Invalid and marked trees are left alone.
void migrateStateTree (juce::ValueTree& tree);

// Turns the old "out of the way" cut-filter values of `node` and every node below it into OFF.
void migrateFilterOffSentinels (juce::ValueTree node);
