/*
 * Keeps the window's children stacked in one fixed order, drives the button-flash and bypass
 * overlays, and opens, fades and releases the call-out menu boxes. refreshPanelsAndOverlays is the
 * one place that order is applied, and flashButtonOverlay ends by calling it, so each flash
 * re-applies the whole stack. A menu box goes through launchMenuBox, then fadeInMenuBox, then
 * releaseMenuBox. All boxes share the one transparent look owned here; it must be created before a
 * launch for a box to take it.
 */
#include "editor/EditorLayers.h"

#include "components/EmbeddedDialogStack.h"
#include "editor/EditorChildren.h"

namespace
{
// Length of a menu box's fade-in in milliseconds, handed to the desktop animator.
constexpr int menuFadeMs = 150;
} // namespace

// The corner flags are assigned directly, so the repaint at the end draws the overlay in its new
// shape.
void matchButtonShape (EphemeralOverlay& overlay, const BarButton& button)
{
    overlay.setCornerRadius (button.cornerRadius);
    overlay.roundTopLeft = button.roundTopLeft;
    overlay.roundTopRight = button.roundTopRight;
    overlay.roundBottomLeft = button.roundBottomLeft;
    overlay.roundBottomRight = button.roundBottomRight;
    overlay.repaint();
}

//==============================================================================
EditorLayers::EditorLayers (EditorChildren& childrenToStack, juce::Component& windowToUse,
                            MorvDialog::EmbeddedDialogStack& dialogsOnTop, juce::ComponentListener& listener)
    : children (childrenToStack), window (windowToUse), dialogs (dialogsOnTop), menuBoxListener (listener)
{
}

void EditorLayers::refreshPanelsAndOverlays()
{
    // Each toBack goes behind everything, so the second call wins: CLEAN ends at the very back
    // with VELTTER just in front of it.
    children.mode1BackgroundOverlay.toBack();
    children.mode2BackgroundOverlay.toBack();

    // Each toFront raises a child among its siblings, so later calls end higher. The parent check
    // skips an overlay that sits in another parent.
    if (children.bypassOverlay.getParentComponent() == &window)
        children.bypassOverlay.toFront (false);

    // Hidden panels stay where they are; of the visible ones, the options panel ends on top.
    for (auto* panel : { &children.extraControlsPanel, &children.v3Panel, &children.optionsPanel })
        if (panel->isVisible())
            panel->toFront (false);

    for (auto* button : { &children.prevPresetButton, &children.presetDisplayButton, &children.nextPresetButton,
                          &children.stateAButton, &children.stateBButton, &children.extraPanelButton,
                          &children.bypassButton })
        button->toFront (false);
    children.optionsToggleButton.toFront (false);

    if (children.presetFlashOverlay.getParentComponent() == &window)
        children.presetFlashOverlay.toFront (false);
    if (children.buttonFlashOverlay.getParentComponent() == &window)
        children.buttonFlashOverlay.toFront (false);

    // Menus are raised lowest first, so the last open one ends on top; a null or hidden box is
    // skipped.
    for (const auto& openMenuBox : openMenuBoxes)
        if (auto* box = openMenuBox(); box != nullptr && box->isShowing())
            box->toFront (false);

    // On top of everything: an open dialog, which takes the focus only when the focus is not
    // already inside it (a name field keeps its caret).
    dialogs.bringTopDialogToFront();
}

// A component that is not a BarButton keeps the 12-pixel radius and whatever corner flags the last
// bar button left on the overlay.
void EditorLayers::flashButtonOverlay (juce::Component& button, float alpha, juce::Colour colour, int pulses)
{
    auto& overlay = children.buttonFlashOverlay;
    overlay.fillColour = colour;
    overlay.setCornerRadius (12.0f);
    overlay.repaint();

    if (auto* barButton = dynamic_cast<BarButton*> (&button))
        matchButtonShape (overlay, *barButton);

    // button.getBounds() is in the parent's coordinates, so the overlay moves into that same
    // parent to sit exactly over the button. A button without a parent falls back to the window.
    auto* parent = button.getParentComponent() != nullptr ? button.getParentComponent() : &window;
    if (overlay.getParentComponent() != parent)
    {
        if (auto* oldParent = overlay.getParentComponent())
            oldParent->removeChildComponent (&overlay);
        // addChildComponent leaves visibility as it is, so the overlay is made visible before it
        // is added.
        overlay.setVisible (true);
        parent->addChildComponent (overlay, -1);
    }

    overlay.setBounds (button.getBounds());
    overlay.toFront (false);
    overlay.startFlash (alpha, 60, 260, pulses);
    // Raising the flash alone could lift it above an open menu or dialog; re-applying the stack
    // puts those back on top.
    refreshPanelsAndOverlays();
}

void EditorLayers::showBypassState (bool on, bool immediately)
{
    // Set before any fade runs, so isBypassStateShown reports the requested state even while the
    // overlay is still fading.
    bypassOverlayShown = on;
    auto& overlay = children.bypassOverlay;

    if (immediately)
    {
        // Stops a running fade first, so it cannot overwrite the alpha set here.
        overlay.stopTimer();
        overlay.setAlpha (on ? 0.8f : 0.0f);
        overlay.setVisible (on);
        return;
    }

    overlay.toFront (false);
    if (on)
        overlay.show (0.8f);
    else
        overlay.hide();
}

//==============================================================================
juce::CallOutBox& EditorLayers::launchMenuBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                               MenuPlacement placement)
{
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), area, &window);

    // The box lays its content out again, and so places itself again, when its look changes;
    // setting the arrow size only redraws it.
    const auto takeLook = [this, &box]
    {
        // Skipped while no look exists, in which case the box keeps its default, or when the box
        // already uses this look, so it is not laid out again for nothing.
        if (calloutLookAndFeel != nullptr && &box.getLookAndFeel() != calloutLookAndFeel.get())
            box.setLookAndFeel (calloutLookAndFeel.get());
    };

    if (placement == MenuPlacement::byCaller)
    {
        box.setArrowSize (0.0f);
        takeLook();
    }
    else
    {
        takeLook();
        box.setArrowSize (0.0f);
    }
    return box;
}

void EditorLayers::fadeInMenuBox (juce::CallOutBox& box)
{
    box.addComponentListener (&menuBoxListener);
    // Starts fully transparent so the animator's fade runs from zero.
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, menuFadeMs);
}

void EditorLayers::releaseMenuBox (juce::CallOutBox& box)
{
    // Jumps any running fade to its end. The listener and the look come off before dismiss, so the
    // box no longer refers to this window or to the look that releaseCalloutLookAndFeel deletes.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&box, true);
    box.removeComponentListener (&menuBoxListener);
    box.setLookAndFeel (nullptr);
    box.dismiss();
}

void EditorLayers::createCalloutLookAndFeel()
{
    calloutLookAndFeel = std::make_unique<TransparentCalloutLaf_Global>();
}

void EditorLayers::releaseCalloutLookAndFeel()
{
    // Open boxes should be released first, since releaseMenuBox is what takes this look off a box.
    calloutLookAndFeel.reset();
}
