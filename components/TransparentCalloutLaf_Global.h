#pragma once

#include "components/MorvGlobalLNF.h"

// Makes a juce::CallOutBox draw nothing of its own and keep no border, so the box (with arrow
// size 0) is exactly its content and the content paints the whole card. Fonts map to the
// embedded typefaces like every MorvGlobalLNF.
class TransparentCalloutLaf_Global : public MorvGlobalLNF
{
public:
    TransparentCalloutLaf_Global() = default;

    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
                                   const juce::Path& path, juce::Image& cachedImage) override;

    int getCallOutBoxBorderSize (const juce::CallOutBox& box) override;
};
