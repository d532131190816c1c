/*
 * Exercises the morvDSP dialog cards (confirm, text input and preset name), their look-and-feel,
 * and the host that makeEmbeddedDialogHost wraps around a card. Most tests build a card or host
 * directly and compare child bounds, button texts, fonts, colours and rendered pixels against
 * small tables of cases. The host tests install a result callback and drive keyPressed. In those
 * tests Escape reports 0 and Return reports 1, but only when the content accepts Return. Pixels
 * are checked through veltrane::test::renderComponent, and the one asynchronous listener check
 * waits in veltrane::test::pumpMessagesUntil.
 */
#include <gtest/gtest.h>

#include "components/DialogContents.h"
#include "components/EmbeddedDialogHost.h"
#include "components/EmbeddedFonts.h"
#include "support/TestHelpers.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace MorvDialog;

namespace
{
using Rect = juce::Rectangle<int>;

// Natural width of the header text in the bold 16-point font; the layout test caps it by the
// card's inner width to get the header label's width.
int headerWidth()
{
    return measureTextWidth ("morvDSP  |", makeMontserratBoldFont (16.0f));
}

// Returns the raw typeface pointer so tests compare the exact shared typeface objects, not just
// family names.
juce::Typeface* typefaceOf (const juce::Label& label)
{
    return label.getFont().getTypefacePtr().get();
}
} // namespace

// measureTextWidth must ignore leading and trailing spaces, keep inner ones, and return the
// ceiling of the glyphs' bounding box.
TEST (DialogMeasureText, GlyphBoundsWithoutWhiteSpaceRoundedUp)
{
    const auto bold = makeMontserratBoldFont (16.0f);
    const int word = measureTextWidth ("morvDSP", bold);
    const int header = headerWidth();

    // Empty or all-space text has no glyph bounds, so both give 0 rather than a space's advance
    // width.
    EXPECT_EQ (measureTextWidth ({}, bold), 0);
    EXPECT_EQ (measureTextWidth ("   ", bold), 0);
    // Spaces at either end do not count; the ones inside do.
    EXPECT_EQ (measureTextWidth ("  morvDSP  ", bold), word);
    // Strictly greater because the two inner spaces in "morvDSP  |" add width between the word and
    // the bar.
    EXPECT_GT (header, word + measureTextWidth ("|", bold));

    // The ceiling of the glyphs' bounding box.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (bold, "morvDSP  |", 0.0f, 0.0f);
    // The last argument excludes whitespace, matching the trimming that measureTextWidth is
    // expected to do.
    const auto exact = glyphs.getBoundingBox (0, -1, false).getWidth();
    EXPECT_EQ (header, (int) std::ceil (exact));
    // Loose range: a font that failed to load would give a width far outside what "morvDSP  |"
    // takes at 16 points.
    EXPECT_GT (header, 40);
    EXPECT_LT (header, 120);
}

// One table drives every card type, so a layout change shows up as a diff in a single row.
TEST (DialogContents, ChildrenBoundsAtEachCardSize)
{
    const int tw = headerWidth();

    // Expected rectangles are in card coordinates; an empty field or cancel rect means that child
    // is absent or hidden.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<MorvModalContent>()> make;
        int width, height;
        int headerHeight;                   // height of the header and title labels
        Rect message;                       // message or prompt label
        Rect field;                         // text field (empty for a confirm card)
        Rect confirm, cancel;               // cancel empty when hidden
    };

    // Buttons are 128 x 32 with a 20 px gap, centred as a pair and 44 px above the bottom edge.
    // For 480 x 180: (480 - 276) / 2 = 102, so confirm is at x 102, cancel at 102 + 148 = 250, and
    // y = 180 - 44 = 136. A lone button centres alone: (480 - 128) / 2 = 176.
    const Case cases[] = {
        { "confirm with cancel", [] { return std::make_unique<ConfirmContent> ("Delete", "Sure?", "Delete", "Cancel"); },
          480, 180, 28, { 14, 46, 452, 68 }, {}, { 102, 136, 128, 32 }, { 250, 136, 128, 32 } },
        { "confirm alone", [] { return std::make_unique<ConfirmContent> ("Error", "It failed.", "", ""); },
          480, 180, 28, { 14, 46, 452, 68 }, {}, { 176, 136, 128, 32 }, {} },
        { "text input", [] { return std::make_unique<TextInputContent> ("Notes", "Write", "text", false); },
          640, 384, 36, { 12, 54, 616, 28 }, { 24, 94, 592, 212 }, { 182, 340, 128, 32 }, { 330, 340, 128, 32 } },
        { "preset name", [] { auto c = std::make_unique<PresetNameContent> ("Save", "Name", "My Preset", true);
                              // Resizing after construction checks that the layout follows a later
                              // setSize, not only the constructor's size.
                              c->setSize (640, 224); return c; },
          640, 224, 36, { 12, 86, 616, 16 }, { 24, 116, 592, 32 }, { 182, 180, 128, 32 }, { 330, 180, 128, 32 } },
        // A confirm card squeezed below its header: the header keeps the inner width, rows below
        // collapse to nothing rather than going negative.
        { "confirm squeezed", [] { auto c = std::make_unique<ConfirmContent> ("Delete", "Sure?", "A", "B");
                                   // At 60 x 30 the button pair still centres: (60 - 276) / 2 =
                                   // -108 and y = 30 - 44 = -14, so buttons may lie outside the
                                   // card while the message row shrinks to height 0.
                                   c->setSize (60, 30); return c; },
          60, 30, 18, { 14, 36, 32, 0 }, {}, { -108, -14, 128, 32 }, { 40, -14, 128, 32 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto content = c.make();
        // ASSERT rather than EXPECT, because every expected rectangle below assumes this size.
        ASSERT_EQ (content->getBounds(), Rect (0, 0, c.width, c.height));

        juce::Label *header = nullptr, *title = nullptr, *message = nullptr;
        juce::TextEditor* field = nullptr;
        BarButton *confirm = nullptr, *cancel = nullptr;

        // The preset name card is only reached through the TextInputContent branch; if it were not
        // such a card, header would stay null and the ASSERT below would stop that case.
        if (auto* card = dynamic_cast<ConfirmContent*> (content.get()))
        {
            header = &card->headerLabel; title = &card->titleLabel; message = &card->messageLabel;
            confirm = &card->confirmButton; cancel = &card->cancelButton;
        }
        else if (auto* input = dynamic_cast<TextInputContent*> (content.get()))
        {
            header = &input->headerLabel; title = &input->titleLabel; message = &input->promptLabel;
            field = &input->textEditor; confirm = &input->confirmButton; cancel = &input->cancelButton;
        }
        ASSERT_NE (header, nullptr);

        // Inner width is the card width less 12 px on each side, clamped at 0. The header takes
        // its measured width up to that, and the title takes what is left: at 480 wide, inner
        // width is 456 and the title gets 456 - headerW. At 60 wide, inner width is 36, so the
        // header takes all 36 and the title gets 0.
        const int innerW = juce::jmax (0, c.width - 24);
        const int headerW = juce::jmin (innerW, tw);
        EXPECT_EQ (header->getBounds(), Rect (12, 6, headerW, c.headerHeight));
        EXPECT_EQ (title->getBounds(), Rect (12 + headerW, 6, innerW - headerW, c.headerHeight));
        EXPECT_EQ (message->getBounds(), c.message);
        if (field != nullptr)
        {
            EXPECT_EQ (field->getBounds(), c.field);
        }
        EXPECT_EQ (confirm->getBounds(), c.confirm);
        // Visibility follows the table: an empty expected cancel rect means the card must hide its
        // cancel button.
        EXPECT_EQ (cancel->isVisible(), ! c.cancel.isEmpty());
        if (cancel->isVisible())
        {
            EXPECT_EQ (cancel->getBounds(), c.cancel);
        }
    }
}

// Confirm-card button texts are shown upper-cased. An empty confirm text becomes "OK". An empty
// cancel text hides the cancel button, whose text falls back to "CANCEL".
TEST (DialogContents, ButtonTextsAndVisibility)
{
    struct Case
    {
        const char* confirmText;
        const char* cancelText;
        const char* shownConfirm;
        const char* shownCancel;
        bool cancelVisible;
    };

    // The "No" row shows that a custom cancel text keeps the button visible even when the confirm
    // text is empty.
    const Case cases[] = {
        { "Delete", "Cancel", "DELETE", "CANCEL", true },
        { "Overwrite", "Keep both", "OVERWRITE", "KEEP BOTH", true },
        { "", "No", "OK", "NO", true },
        { "Ok", "", "OK", "CANCEL", false },
        { "", "", "OK", "CANCEL", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.confirmText) + " / " + c.cancelText);
        // Built const: the test reads the card's public members only and never lays it out or
        // shows it.
        const ConfirmContent card ("Title", "Message", c.confirmText, c.cancelText);
        EXPECT_EQ (card.confirmButton.getButtonText(), c.shownConfirm);
        EXPECT_EQ (card.cancelButton.getButtonText(), c.shownCancel);
        EXPECT_TRUE (card.confirmButton.isVisible());
        EXPECT_EQ (card.cancelButton.isVisible(), c.cancelVisible);
    }

    // The text cards always show both, unchanged.
    const TextInputContent input ("Title", "Prompt", "x", true);
    EXPECT_EQ (input.confirmButton.getButtonText(), "CONFIRM");
    EXPECT_EQ (input.cancelButton.getButtonText(), "CANCEL");
    EXPECT_TRUE (input.confirmButton.isVisible());
    EXPECT_TRUE (input.cancelButton.isVisible());
}

TEST (DialogContents, LabelsButtonsAndCardLook)
{
    // The shared Montserrat typefaces must exist, since every label check compares against these
    // pointers.
    const auto medium = getMontserratMediumTypeface();
    const auto bold = getMontserratBoldTypeface();
    ASSERT_NE (medium, nullptr);
    ASSERT_NE (bold, nullptr);
    // The message may quote a preset's name: Montserrat with fallback fonts.
    const auto mediumWithFallbacks = makeMontserratMediumFontWithFallbacks (16.0f).getTypefacePtr();

    // Each label row checks text, typeface identity, 16-point height, text colour, justification
    // and visibility.
    const ConfirmContent confirm ("Delete preset", "Delete it?", "Delete", "Cancel");
    const TextInputContent input ("Save preset", "Name", "My Preset", true);

    struct LabelCase
    {
        const char* name;
        const juce::Label& label;
        const char* text;
        juce::Typeface* typeface;
        juce::uint32 colour;
        juce::Justification justification;
    };

    // Header and title use an off-white colour and centred-left text. Message and prompt are pure
    // white and centred. Only the confirm message uses the fallback typeface; the prompt uses
    // plain medium.
    const LabelCase labels[] = {
        { "confirm header", confirm.headerLabel, "morvDSP  |", bold.get(), 0xFFF2F0E9, juce::Justification::centredLeft },
        { "confirm title", confirm.titleLabel, "Delete preset", medium.get(), 0xFFF2F0E9, juce::Justification::centredLeft },
        { "confirm message", confirm.messageLabel, "Delete it?", mediumWithFallbacks.get(), 0xFFFFFFFF, juce::Justification::centred },
        { "input header", input.headerLabel, "morvDSP  |", bold.get(), 0xFFF2F0E9, juce::Justification::centredLeft },
        { "input title", input.titleLabel, "Save preset", medium.get(), 0xFFF2F0E9, juce::Justification::centredLeft },
        { "input prompt", input.promptLabel, "Name", medium.get(), 0xFFFFFFFF, juce::Justification::centred },
    };

    for (const auto& c : labels)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.label.getText(), c.text);
        EXPECT_EQ (typefaceOf (c.label), c.typeface);
        EXPECT_FLOAT_EQ (c.label.getFont().getHeight(), 16.0f);
        EXPECT_EQ (c.label.findColour (juce::Label::textColourId).getARGB(), c.colour);
        EXPECT_EQ (c.label.getJustificationType(), c.justification);
        EXPECT_TRUE (c.label.isVisible());
    }

    // Dialog buttons: filled, not outlined, all corners at 12, and no hover colour, so hovering
    // leaves the dark fill as it is.
    for (const auto* button : { &confirm.confirmButton, &confirm.cancelButton, &input.confirmButton, &input.cancelButton })
    {
        // Every dialog button on both card types must share one look: filled, 12 px radius on all
        // four corners, medium 16-point font.
        EXPECT_TRUE (button->filled);
        EXPECT_FALSE (button->outlined);
        EXPECT_FLOAT_EQ (button->cornerRadius, 12.0f);
        EXPECT_TRUE (button->roundTopLeft && button->roundTopRight && button->roundBottomLeft && button->roundBottomRight);
        // A hoverARGB property would give the button a hover colour, so its absence is what keeps
        // the fill unchanged on hover.
        EXPECT_FALSE (button->getProperties().contains ("hoverARGB"));
        EXPECT_EQ (button->font.getTypefacePtr().get(), medium.get());
        EXPECT_FLOAT_EQ (button->font.getHeight(), 16.0f);
    }

    // The card is a non-opaque rounded panel: its corner pixel stays clear, its middle is the
    // panel's dark fill.
    EXPECT_FALSE (confirm.isOpaque());
    // Default confirm size is 480 x 180, so (240, 100) lies in the body, clear of the rounded
    // corner at (0, 0).
    ConfirmContent painted ("T", "", "", "");
    const auto image = veltrane::test::renderComponent (painted);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    const auto middle = image.getPixelAt (240, 100);
    EXPECT_GT (middle.getAlpha(), 200);
    EXPECT_LT (middle.getBrightness(), 0.1f);
}

// The returnConfirms flag decides both the card's Return behaviour and how its editor is set up.
TEST (DialogContents, TextFieldSetUpFollowsReturnConfirms)
{
    for (const bool returnConfirms : { true, false })
    {
        SCOPED_TRACE (returnConfirms ? "one line" : "multi-line");
        const TextInputContent input ("Title", "Prompt", "Initial text", returnConfirms);
        const auto& field = input.textEditor;

        EXPECT_EQ (input.canConfirmWithReturn(), returnConfirms);
        // Return confirms only on a one-line field. A multi-line field keeps Return for inserting
        // new lines.
        EXPECT_EQ (field.isMultiLine(), ! returnConfirms);
        EXPECT_EQ (field.getReturnKeyStartsNewLine(), ! returnConfirms);
        EXPECT_EQ (field.getText(), "Initial text");
        // Pointer equality against a newly made font means the fallback typeface must be the same
        // object on each call.
        EXPECT_EQ (field.getFont().getTypefacePtr(), makeMontserratMediumFontWithFallbacks (16.0f).getTypefacePtr()); // names in any script
        EXPECT_FLOAT_EQ (field.getFont().getHeight(), 16.0f);
        EXPECT_EQ (field.getJustificationType(), juce::Justification::centred);
        EXPECT_TRUE (field.isPopupMenuEnabled());
        // Only the one-line field forwards Return to the card.
        EXPECT_EQ (field.onReturn != nullptr, returnConfirms);

        // Pairs of colour id and expected ARGB; the streamed id appears in hex when a colour is
        // wrong.
        const std::pair<int, juce::uint32> colours[] = {
            { juce::TextEditor::backgroundColourId, 0xFF2D2D2D },
            { juce::TextEditor::textColourId, 0xFFFFFFFF },
            { juce::TextEditor::outlineColourId, 0x00000000 },
            { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
            { juce::TextEditor::highlightColourId, 0x42D368AC },
            { juce::TextEditor::highlightedTextColourId, 0xFFFFFFFF },
            { juce::CaretComponent::caretColourId, 0xFFD368AC },
            { juce::ScrollBar::thumbColourId, 0x80FFFFFF },
            { juce::ScrollBar::trackColourId, 0xFF383838 },
        };
        for (const auto& [id, argb] : colours)
            EXPECT_EQ (field.findColour (id).getARGB(), argb) << std::hex << id;
    }

    // A confirm card may always be confirmed with Return.
    EXPECT_TRUE (ConfirmContent ("T", "M", "", "").canConfirmWithReturn());
}

// The field's own onReturn either forwards to the card's onReturn or, if unset, leaves Return to
// the usual TextEditor listeners.
TEST (DialogContents, FieldReturnGoesToTheCardOrToTheListeners)
{
    TextInputContent input ("Title", "Prompt", "", true);
    int cardReturns = 0;

    // Before the card's onReturn is set, the forwarder does nothing.
    input.textEditor.returnPressed();
    input.onReturn = [&] { ++cardReturns; };
    // The count is 1 after two presses, so the press made before onReturn was set reached nothing.
    input.textEditor.returnPressed();
    EXPECT_EQ (cardReturns, 1);

    // A field with no onReturn behaves like a plain text editor: its listeners hear of Return
    // (JUCE tells them through a posted message).
    struct Listener : juce::TextEditor::Listener
    {
        int returns = 0;
        void textEditorReturnKeyPressed (juce::TextEditor&) override { ++returns; }
    } listener;

    // A bare editor has no onReturn of its own, so it falls back to the standard listener
    // notification.
    MorvDialogTextEditor plain;
    plain.addListener (&listener);
    plain.returnPressed();
    // The listener hears through a posted message, so the test pumps the message loop until the
    // count reaches 1 instead of checking at once.
    EXPECT_TRUE (veltrane::test::pumpMessagesUntil ([&] { return listener.returns == 1; }));
    plain.removeListener (&listener);
}

// The dialog look-and-feel gives windows a mid-dark grey background, draws fields as rounded fills
// with no outline, and paints title bars empty.
TEST (DialogLookAndFeel, WindowBackgroundAndFieldShape)
{
    MorvDialogLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xFF4C4C4Cu);

    // Unfocused field: a rounded fill in the field's background colour and no outline.
    MorvDialogTextEditor field;
    field.setLookAndFeel (&lookAndFeel);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF2D2D2D));
    field.setSize (200, 32);
    const auto image = veltrane::test::renderComponent (field);
    // The corner pixel stays clear because of the rounding. The middle of the left edge and of the
    // top edge carry the field fill, so no outline colour is drawn there.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 16).getARGB(), 0xFF2D2D2Du);
    EXPECT_EQ (image.getPixelAt (100, 0).getARGB(), 0xFF2D2D2Du);
    // Cleared before the test moves on, so the field no longer points at the stack look-and-feel.
    field.setLookAndFeel (nullptr);

    // Title bars draw nothing.
    juce::Image bar (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (bar);
        // The Graphics and window live in their own scope, so drawing is finished before the bar
        // image is sampled.
        juce::DocumentWindow window ("w", juce::Colours::red, juce::DocumentWindow::allButtons, false);
        lookAndFeel.drawDocumentWindowTitleBar (window, g, 100, 20, 0, 100, nullptr, true);
    }
    // The image starts cleared, so sampling every 9 px along the middle row checks that no pixel
    // was drawn.
    for (int x = 0; x < 100; x += 9)
        EXPECT_EQ (bar.getPixelAt (x, 10).getAlpha(), 0);
}

//==============================================================================
TEST (DialogHost, CoversDimsAndCentresItsContent)
{
    // In a 1000 x 800 host the content is centred without clamping. 480 x 180 lands at
    // ((1000-480)/2, (800-180)/2) = (260, 310). A zero width or height becomes 640 or 384, and
    // 1100 x 900 lands at (-50, -50).
    struct Case
    {
        const char* name;
        int contentW, contentH;
        Rect expected;
    };

    // In a 1000 x 800 host; a content without a size is shown at 640 x 384.
    const Case cases[] = {
        { "confirm size", 480, 180, { 260, 310, 480, 180 } },
        { "no size", 0, 0, { 180, 208, 640, 384 } },
        { "no height", 300, 0, { 350, 208, 300, 384 } },
        { "larger than the host", 1100, 900, { -50, -50, 1100, 900 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto content = std::make_unique<juce::Component>();
        content->setSize (c.contentW, c.contentH);
        auto* shown = content.get();
        // The host takes ownership; shown stays a raw pointer only so the test can check parenting
        // and bounds.
        const auto host = makeEmbeddedDialogHost (std::move (content));

        EXPECT_EQ (host->getContent(), shown);
        EXPECT_EQ (shown->getParentComponent(), host.get());
        EXPECT_TRUE (shown->isVisible());
        // Centring happens when the host gets its bounds, so content bounds are checked only after
        // this call.
        host->setBounds (0, 0, 1000, 800);
        EXPECT_EQ (shown->getBounds(), c.expected);
    }

    // A host with no content shows only the dim.
    const auto empty = makeEmbeddedDialogHost (nullptr);
    empty->setBounds (0, 0, 50, 40);
    // With null content, the host adds no child and only the dim remains.
    EXPECT_EQ (empty->getNumChildComponents(), 0);

    // The dim is black at 0x80 over whatever lies below: over white it gives mid grey.
    struct White : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    } below;
    below.setSize (50, 40);
    below.addAndMakeVisible (*empty);
    const auto image = veltrane::test::renderComponent (below);
    // Black at alpha 0x80 over white gives 255 × (1 - 128/255) = 127, which is 0x7F in each
    // channel.
    EXPECT_EQ (image.getPixelAt (25, 20).getARGB(), 0xFF7F7F7Fu);
    // Rendered alone, the host's own pixel is the translucent dim itself, black with alpha 0x80.
    EXPECT_EQ (veltrane::test::renderComponent (*empty).getPixelAt (3, 3).getARGB(), 0x80000000u);
}

// The host sits over the whole editor: it catches clicks on itself and its children but does not
// grab focus from a click.
TEST (DialogHost, TakesClicksButNotTheFocusFromThem)
{
    const auto host = makeEmbeddedDialogHost (std::make_unique<ConfirmContent> ("T", "M", "", ""));
    EXPECT_FALSE (host->isOpaque());
    bool self = false, children = false;
    host->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_TRUE (children);
    // It still wants keyboard focus so that Escape and Return can reach its keyPressed.
    EXPECT_FALSE (host->getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (host->getWantsKeyboardFocus());
}

// The callback is replaced from inside itself, so the host must be running a copy when that
// happens.
TEST (DialogHost, KeysReportThroughACopyOfTheCallback)
{
    auto host = makeEmbeddedDialogHost (std::make_unique<ConfirmContent> ("T", "M", "", ""));
    std::vector<int> results;

    // The callback detaches itself while it runs, as the finish step does; the host must have
    // called a copy, since the original is destroyed by the replacement (AddressSanitizer would
    // see the captured text used after it was freed).
    const auto install = [&]
    {
        // The 64-character capture makes the closure own heap memory, so a call through the
        // destroyed original would read freed memory.
        host->setResultCallback ([&, text = std::string (64, 'x')] (int result)
        {
            host->setResultCallback ({});
            // Adding size - 64 leaves the result unchanged only while the captured string is still
            // intact.
            results.push_back (result + (int) text.size() - 64);
        });
    };

    // Escape reports 0; after a fresh install, Return on a confirm card reports 1.
    install();
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    install();
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (results, (std::vector<int> { 0, 1 }));

    // Detached: Escape is still consumed, Return still handled for a card that allows it, and
    // neither reports anything.
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // With an empty callback the keys are still handled, but results stays at the two earlier
    // entries.
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (results.size(), 2u);
}

// Return is consumed and reported as 1 unless the content wants Return for itself or there is no
// content.
TEST (DialogHost, ReturnFollowsTheContentAndCtrl)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>()> make;
        juce::ModifierKeys mods;
        bool consumed;
        int result; // -1: nothing reported
    };

    const auto confirmCard = [] { return std::make_unique<ConfirmContent> ("T", "M", "", ""); };
    const auto multiLineCard = [] { return std::make_unique<TextInputContent> ("T", "P", "", false); };
    const auto oneLineCard = [] { return std::make_unique<TextInputContent> ("T", "P", "", true); };
    const auto plainComponent = [] { return std::make_unique<juce::Component>(); };
    const juce::ModifierKeys none, ctrl (juce::ModifierKeys::ctrlModifier), shift (juce::ModifierKeys::shiftModifier);

    // A multi-line card leaves plain and shift Return to its editor, but ctrl+Return confirms. A
    // plain component counts as confirmable. Without content, even ctrl+Return is not consumed.
    const Case cases[] = {
        { "confirm card", confirmCard, none, true, 1 },
        { "confirm card, shift", confirmCard, shift, true, 1 },
        { "one-line card", oneLineCard, none, true, 1 },
        { "multi-line card", multiLineCard, none, false, -1 },
        { "multi-line card, shift", multiLineCard, shift, false, -1 },
        { "multi-line card, ctrl", multiLineCard, ctrl, true, 1 },
        { "plain component", plainComponent, none, true, 1 },
        { "no content", [] { return std::unique_ptr<juce::Component>(); }, ctrl, false, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto host = makeEmbeddedDialogHost (c.make());
        int result = -1;
        host->setResultCallback ([&] (int r) { result = r; });
        EXPECT_EQ (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, c.mods, 0)), c.consumed);
        EXPECT_EQ (result, c.result);

        // Other keys always go on.
        result = -1;
        // Letters and Tab are never consumed, so typing and focus traversal still work inside the
        // card.
        EXPECT_FALSE (host->keyPressed (juce::KeyPress ('a', c.mods, 'a')));
        EXPECT_FALSE (host->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
        EXPECT_EQ (result, -1);
    }
}

// Content deleted outside the host must read back as null, not as a dangling pointer.
TEST (DialogHost, ContentDeletedElsewhereIsTreatedAsAbsent)
{
    auto host = makeEmbeddedDialogHost (std::make_unique<ConfirmContent> ("T", "M", "", ""));
    int result = -1;
    host->setResultCallback ([&] (int r) { result = r; });

    // Deleting through the host's own pointer; from then on the host must report no content.
    delete host->getContent();
    EXPECT_EQ (host->getContent(), nullptr);

    // Return has nothing to confirm; Escape still cancels; laying out and destroying the host
    // do not touch the deleted content (AddressSanitizer would report it).
    EXPECT_FALSE (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (result, -1);
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (result, 0);
    // Laying out and destroying the host must not touch the deleted content.
    host->setBounds (0, 0, 300, 200);
    host = nullptr;
}

TEST (DialogHost, OwnsItsContentAndDropsTheContentsLookBeforeIt)
{
    auto content = std::make_unique<ConfirmContent> ("T", "M", "", "");
    auto* card = content.get();
    // A SafePointer goes null when its component is deleted, so it shows whether destroying the
    // host also deleted the card.
    const juce::Component::SafePointer<juce::Component> watch (card);
    auto host = makeEmbeddedDialogHost (std::move (content));
    // The content's look-and-feel drawing the host: destroying the host must let go of it
    // before the content (and the look-and-feel inside it) goes, or JUCE asserts that a
    // look-and-feel was deleted while still in use.
    host->setLookAndFeel (&card->dialogLookAndFeel);
    // The card's buttons draw with the card's own dialogLookAndFeel, which lives inside the card.
    EXPECT_EQ (&card->confirmButton.getLookAndFeel(), &card->dialogLookAndFeel);

    // Destroying the host must clear its look-and-feel before deleting the content that owns that
    // look-and-feel.
    host = nullptr;
    EXPECT_EQ (watch.getComponent(), nullptr);
}
