/*
 * Draws no call-out box background and reports a border of zero, so only the content shows.
 */
#include "components/TransparentCalloutLaf_Global.h"

void TransparentCalloutLaf_Global::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&,
                                                             const juce::Path&, juce::Image&)
{
}

int TransparentCalloutLaf_Global::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return 0;
}
