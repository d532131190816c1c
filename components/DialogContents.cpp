/*
 * Builds and lays out the dialog cards and their text field. Shared helpers put the "morvDSP  |"
 * header and the title on one row, give each button the filled, rounded look, and centre one or
 * two buttons 44 px above the bottom edge. Each card sets its labels, field and buttons up in its
 * constructor and places them in resized(). Return handlers are copied before they are called, so
 * a handler may replace itself while it runs. PresetNameContent reuses the text input card and
 * changes only the layout.
 */
#include "components/DialogContents.h"

#include "components/EmbeddedFonts.h"
#include "components/PanelStyle.h"

#include <cmath>

namespace MorvDialog
{
namespace
{
const juce::String headerText ("morvDSP  |");
constexpr float textHeight = 16.0f;
constexpr int buttonWidth = 128;
constexpr int buttonHeight = 32;
constexpr int buttonPitch = 148;         // left edge to left edge of the two buttons
constexpr int bothButtonsWidth = 276;    // two buttons and the 20 px between them

const juce::Colour& headerColour()
{
    static const juce::Colour colour = juce::Colour::fromString ("FFF2F0E9");
    return colour;
}

int max0 (int v)
{
    return juce::jmax (0, v);
}

void setUpLabel (juce::Component& parent, juce::Label& label, const juce::String& text, const juce::Font& font,
                 juce::Colour colour, juce::Justification justification)
{
    // The label is added before it is styled; order does not matter here, since each setter
    // repaints on its own.
    parent.addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

void setUpButton (juce::Component& parent, BarButton& button)
{
    parent.addAndMakeVisible (button);
    button.setOutlined (false);
    button.setFilled();
    // Every dialog button gets the filled look with 12 px corners and no outline.
    button.setCornerRadius (12.0f);
}

// The header text in its own label, measured, and the title right after it.
void layOutHeaderRow (juce::Label& headerLabel, juce::Label& titleLabel, int width, int headerHeight)
{
    // Keeps 12 px margins on both sides. The header gets its measured width, capped by the row,
    // and the title takes the rest; at 480 px with a 100 px header, the title starts at 112 and is
    // 356 px wide.
    const int innerW = max0 (width - 24);
    const int tw = juce::jmin (innerW, measureTextWidth (headerLabel.getText(), makeMontserratBoldFont (textHeight)));
    headerLabel.setBounds (12, 6, tw, max0 (headerHeight - 12));
    titleLabel.setBounds (12 + tw, 6, innerW - tw, max0 (headerHeight - 12));
}

// The confirm button and the cancel button beside it, centred at the bottom.
void layOutButtonPair (BarButton& confirmButton, BarButton& cancelButton, int width, int height)
{
    // At 480 px, x0 is (480 - 276) / 2 = 102, so confirm sits at 102 and cancel at 250. The 32 px
    // buttons leave 12 px below them.
    const int x0 = (width - bothButtonsWidth) / 2;
    confirmButton.setBounds (x0, height - 44, buttonWidth, buttonHeight);
    cancelButton.setBounds (x0 + buttonPitch, height - 44, buttonWidth, buttonHeight);
}
} // namespace

int measureTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // An empty text adds no glyphs, so the bounding box is empty and the width is 0.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, false).getWidth());
}

//==============================================================================
void MorvDialogTextEditor::returnPressed()
{
    if (onReturn == nullptr)
    {
        // With no handler, the base behaviour runs and the editor's listeners are told.
        juce::TextEditor::returnPressed();
        return;
    }

    // A copy: the handler may replace onReturn while it runs.
    auto handler = onReturn;
    handler();
}

//==============================================================================
MorvModalContent::MorvModalContent()
{
    // The panel's rounded corners leave the card's corners unpainted, so the card cannot claim to
    // be opaque.
    setOpaque (false);
}

void MorvModalContent::paint (juce::Graphics& g)
{
    auto style = makeDefaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawPanel (g, getLocalBounds().toFloat(), style);
}

//==============================================================================
ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                const juce::String& cancelText)
    : confirmButton (confirmText.isEmpty() ? juce::String ("OK") : confirmText, makeMontserratMediumFont (textHeight)),
      cancelButton (cancelText.isEmpty() ? juce::String ("CANCEL") : cancelText, makeMontserratMediumFont (textHeight))
{
    setUpLabel (*this, headerLabel, headerText, makeMontserratBoldFont (textHeight), headerColour(),
                juce::Justification::centredLeft);
    setUpLabel (*this, titleLabel, title, makeMontserratMediumFont (textHeight), headerColour(),
                juce::Justification::centredLeft);
    // The message may quote a preset's name, in any script.
    setUpLabel (*this, messageLabel, message, makeMontserratMediumFontWithFallbacks (textHeight), juce::Colours::white,
                juce::Justification::centred);

    // Each button's name holds its text, so the capitalised name becomes the shown text.
    for (auto* button : { &confirmButton, &cancelButton })
    {
        setUpButton (*this, *button);
        button->setButtonText (button->getName().toUpperCase());
    }

    // resized() checks this visibility to choose between the button pair and a lone centred
    // confirm button.
    if (cancelText.isEmpty())
        cancelButton.setVisible (false);

    setSize (480, 180);
}

void ConfirmContent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Capping the header at the card's height keeps the other heights from going negative. At 180
    // px the message starts at y 46 and is min(80, 140) - 12 = 68 px tall.
    const int hh = juce::jmin (40, h);
    const int rest = h - hh;
    layOutHeaderRow (headerLabel, titleLabel, w, hh);

    messageLabel.setBounds (14, hh + 6, max0 (w - 28), max0 (juce::jmin (80, rest) - 12));

    if (cancelButton.isVisible())
    {
        layOutButtonPair (confirmButton, cancelButton, w, h);
    }
    else
    {
        // A lone button is centred: (480 - 128) / 2 = 176.
        confirmButton.setBounds ((w - buttonWidth) / 2, h - 44, buttonWidth, buttonHeight);
    }
}

//==============================================================================
TextInputContent::TextInputContent (const juce::String& title, const juce::String& prompt,
                                    const juce::String& initialText, bool shouldReturnConfirm)
    : confirmButton ("CONFIRM", makeMontserratMediumFont (textHeight)),
      cancelButton ("CANCEL", makeMontserratMediumFont (textHeight)),
      returnConfirms (shouldReturnConfirm)
{
    setUpLabel (*this, headerLabel, headerText, makeMontserratBoldFont (textHeight), headerColour(),
                juce::Justification::centredLeft);
    setUpLabel (*this, titleLabel, title, makeMontserratMediumFont (textHeight), headerColour(),
                juce::Justification::centredLeft);
    setUpLabel (*this, promptLabel, prompt, makeMontserratMediumFont (textHeight), juce::Colours::white,
                juce::Justification::centred);

    addAndMakeVisible (textEditor);
    // The second argument turns on word wrap along with multi-line mode.
    textEditor.setMultiLine (! returnConfirms, ! returnConfirms);
    textEditor.setReturnKeyStartsNewLine (! returnConfirms);
    textEditor.setFont (makeMontserratMediumFontWithFallbacks (textHeight)); // names in any script
    textEditor.setText (initialText, true);
    textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour::fromString ("FF2d2d2d"));
    textEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    textEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    textEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x42D368AC));
    textEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    textEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFD368AC));
    textEditor.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80FFFFFF));
    textEditor.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xFF383838));
    textEditor.setJustification (juce::Justification::centred);
    textEditor.setPopupMenuEnabled (true);

    setUpButton (*this, confirmButton);
    setUpButton (*this, cancelButton);

    if (returnConfirms)
    {
        // Return in the field is sent to the card's onReturn, copied first as in
        // MorvDialogTextEditor. The lambda captures the card, which owns the editor, so it cannot
        // outlive it.
        textEditor.onReturn = [this]
        {
            if (onReturn != nullptr)
            {
                auto handler = onReturn;
                handler();
            }
        };
    }

    setSize (640, 384);
}

void TextInputContent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int hh = juce::jmin (48, h);
    const int rest = h - hh;
    layOutHeaderRow (headerLabel, titleLabel, w, hh);

    const int ph = juce::jmin (40, rest);
    const int rest2 = rest - ph;
    promptLabel.setBounds (12, hh + 6, max0 (w - 24), max0 (ph - 12));
    // At 640 x 384 the prompt sits at y 54, 28 px tall. The field starts at y 94 and is min(296,
    // 224) - 12 = 212 px tall, ending at 306; the h - 160 cap keeps it clear of the buttons at
    // 340.
    textEditor.setBounds (24, hh + 6 + ph, max0 (w - 48), max0 (juce::jmin (rest2, h - 160) - 12));

    layOutButtonPair (confirmButton, cancelButton, w, h);
}

//==============================================================================
void PresetNameContent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int hh = juce::jmin (48, h);
    layOutHeaderRow (headerLabel, titleLabel, w, hh);

    // The prompt and field form a 68 px block, from hh + 6 to hh + 68, centred between the header
    // and the buttons. At 224 px the gap is (224 - 44 - 48 - 68) / 2 = 32, so the field covers y
    // 116 to 148 and the buttons start at 180.
    const int gap = max0 ((h - 44 - hh - 68) / 2);
    promptLabel.setBounds (12, hh + 6 + gap, max0 (w - 24), 16);
    textEditor.setBounds (24, hh + 36 + gap, max0 (w - 48), 32);

    layOutButtonPair (confirmButton, cancelButton, w, h);
}
} // namespace MorvDialog
