#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain component that paints the standard soft-shadowed panel; the editor's side panels put
// their controls on top of it.
class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
