#pragma once

#include "components/MorvGlobalLNF.h"

namespace MorvDialog
{
// The look of the in-window dialogs. Installed on a dialog's host, so the host, its content card
// and all their children draw with it. Keeps the embedded-typeface mapping of its base.
//
// Text fields: a rounded fill in the field's background colour, and a white rounded outline only
// while the field (or one of its children) has the keyboard focus. Window title bars draw nothing.
class MorvDialogLookAndFeel : public MorvGlobalLNF
{
public:
    MorvDialogLookAndFeel();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
};
} // namespace MorvDialog
