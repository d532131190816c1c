#pragma once

#include <juce_core/juce_core.h>

// Every ".morv" file below `root`, depth first. Links to folders are followed (people keep their
// presets in a synced folder and link it in), except a link back to a folder the walk is already
// inside, so a link loop ends the walk there. A file reached along two paths without a loop
// (two links to one folder) is found once per path, under that path.
juce::Array<juce::File> findPresetFiles (const juce::File& root);
