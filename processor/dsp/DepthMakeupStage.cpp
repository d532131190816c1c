#include "processor/dsp/DepthMakeupStage.h"

void DepthMakeupStage::prepare (const juce::dsp::ProcessSpec& spec, const ParameterSnapshot&)
{
    prepareIirFilters (depthShelves, spec);
    designedSincePrepare = false;
}

void DepthMakeupStage::updateDesign (float, float)
{
    // Not built yet: the shelf keeps its pass-through set.
}

void DepthMakeupStage::process (const ChainContext&, juce::AudioBuffer<float>&) noexcept
{
    // PASS-THROUGH: the depth shelf and the mode make-up are not built yet.
}
