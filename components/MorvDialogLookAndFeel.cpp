/*
 * Gives the dialog text fields rounded corners of 12 and a white focus outline, sets a grey window
 * background and leaves title bars blank.
 */
#include "components/MorvDialogLookAndFeel.h"

namespace MorvDialog
{
namespace
{
constexpr float fieldCornerSize = 12.0f;
} // namespace

MorvDialogLookAndFeel::MorvDialogLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour::fromString ("FF4c4c4c"));
}

void MorvDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, fieldCornerSize);
}

void MorvDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // hasKeyboardFocus (true) also counts the editor's children, so the outline shows while its
    // inner part has the focus.
    if (! editor.hasKeyboardFocus (true))
        return;

    juce::Path outline;
    // The half-pixel inset puts the outline on pixel centres inside the field's bounds.
    outline.addRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, fieldCornerSize, fieldCornerSize,
                                 true, true, true, true);
    g.setColour (juce::Colours::white);
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void MorvDialogLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                                        const juce::Image*, bool)
{
}
} // namespace MorvDialog
