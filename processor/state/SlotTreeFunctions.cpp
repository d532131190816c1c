/*
 * Edits parameter state trees in place, so that a blob, chunk slot or clipboard state carries only
 * slot settings. The functions strip root markers and bypass children, move one PARAM child from
 * tree to tree, swap non-finite values for the parameters' current ones, pin the bypass to its
 * live value and reset values to defaults.
 */
#include "processor/state/SlotTreeFunctions.h"

#include "processor/Parameters.h"

#include <cmath>

void stripNonSlotState (juce::ValueTree& tree)
{
    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);
    removeParamChildren (tree, "bypassOn");
}

void removeParamChildren (juce::ValueTree& tree, const juce::String& id)
{
    // Runs from last to first, so removing child i never shifts a child still to be visited.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            tree.removeChild (i, nullptr);
    }
}

bool copyParamValue (const juce::ValueTree& source, juce::ValueTree& dest, const juce::String& id)
{
    // Removal comes first, so dest loses its own child even when source has none to give.
    removeParamChildren (dest, id);

    for (const auto& child : source)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
        {
            dest.appendChild (child.createCopy(), nullptr);
            return true;
        }

    return false;
}

void replaceNonFiniteParamValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (! child.hasType ("PARAM") || ! child.hasProperty ("value"))
            continue;
        if (std::isfinite ((double) child.getProperty ("value")))
            continue;

        // The current value in the parameter's own range: with a linear 0..10 range and a
        // normalised value of 0.5 this writes 5.0. An id with no parameter loses the value
        // instead.
        if (auto* p = parameters.getParameter (child.getProperty ("id").toString()))
            child.setProperty ("value", (double) p->convertFrom0to1 (p->getValue()), nullptr);
        else
            child.removeProperty ("value", nullptr);
    }
}

void giveCurrentBypassValue (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    auto* bypass = parameters.getParameter (ParamIDs::bypassOn);
    if (bypass == nullptr)
        return;

    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).getProperty ("id").toString() == ParamIDs::bypassOn)
            tree.removeChild (i, nullptr);

    juce::ValueTree child ("PARAM");
    child.setProperty ("id", ParamIDs::bypassOn, nullptr);
    child.setProperty ("value", (double) bypass->convertFrom0to1 (bypass->getValue()), nullptr);
    tree.appendChild (child, nullptr);
}

namespace
{
void resetNode (juce::ValueTree node, const juce::AudioProcessorValueTreeState& parameters)
{
    if (node.hasType ("PARAM"))
        if (auto* p = parameters.getParameter (node.getProperty ("id").toString()))
        {
            const auto& range = p->getNormalisableRange();
            // The default is clamped to 0..1 before conversion, and snapToLegalValue then puts the
            // result on the range's legal grid.
            const auto c = juce::jlimit (0.0f, 1.0f, p->getDefaultValue());
            node.setProperty ("value", (double) range.snapToLegalValue (range.convertFrom0to1 (c)), nullptr);
        }

    // Recurses into every child, so PARAM nodes nested at any depth are reset too.
    for (int i = 0; i < node.getNumChildren(); ++i)
        resetNode (node.getChild (i), parameters);
}
} // namespace

void resetParamsToDefaults (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    // Starts at the children: the root itself is never reset, even if its type is PARAM.
    for (int i = 0; i < tree.getNumChildren(); ++i)
        resetNode (tree.getChild (i), parameters);
}
