#pragma once

#include "components/TransparentCalloutLaf_Global.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class BarButton;
class EditorChildren;
class EphemeralOverlay;

namespace MorvDialog
{
class EmbeddedDialogStack;
}

// Gives a flash overlay a button's corner radius and rounded corners.
void matchButtonShape (EphemeralOverlay& overlay, const BarButton& button);

// The window's layers: keeps them stacked (backgrounds at the back, then the knobs and meter,
// the bypass overlay, the visible panels, the top bar, the flashes, open menus and, on top of
// everything, an open dialog), flashes a button's shape over it, shows the bypass state, and
// launches the window's call-out menus in the transparent look. Message thread.
class EditorLayers
{
public:
    // `menuBoxListener` is told when a launched menu box hides or is deleted.
    EditorLayers (EditorChildren& children, juce::Component& window, MorvDialog::EmbeddedDialogStack& dialogs,
                  juce::ComponentListener& menuBoxListener);

    // The menus that may be open, lowest first: each gives its box, or null. Set by the window.
    std::vector<std::function<juce::Component*()>> openMenuBoxes;

    // Re-applies the stacking of the layers.
    void refreshPanelsAndOverlays();

    // A short flash of a button's own shape over it: white and one pulse after a click; the A/B
    // copy marks its target with two red pulses.
    void flashButtonOverlay (juce::Component& button, float alpha, juce::Colour colour = juce::Colours::white,
                             int pulses = 1);

    // Brings the bypass overlay in line with a known bypass value: shown (alpha 0.8) or hidden,
    // faded unless `immediately`.
    void showBypassState (bool on, bool immediately);
    bool isBypassStateShown() const noexcept { return bypassOverlayShown; }

    // The window's call-out menus (the preset browser and the A/B state menu) sit in a box with the
    // transparent look and no arrow. launchMenuBox opens one, then fadeInMenuBox has the window
    // watch it and fades it in. releaseMenuBox lets go of a box for good (its animation, the
    // window's listener and look) and dismisses it.
    //
    // Who places the box decides the order of the look and the arrow. `byCaller` (the preset
    // browser sets the box's bounds itself): the arrow goes first, so the box never places itself
    // again with the arrow's border and ends up a pixel off the caller's place. `besideArea` (the
    // state menu keeps the place the box takes beside the area): the look goes first, so the
    // box places itself with the 16-pixel arrow's border still around the content; dropping the
    // arrow afterwards leaves it there, and the card hangs 16 pixels clear of the area.
    enum class MenuPlacement
    {
        byCaller,
        besideArea
    };
    juce::CallOutBox& launchMenuBox (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                     MenuPlacement placement);
    void fadeInMenuBox (juce::CallOutBox& box);
    void releaseMenuBox (juce::CallOutBox& box);

    // The transparent look of the menu boxes: made when the window opens, deleted when it closes.
    void createCalloutLookAndFeel();
    void releaseCalloutLookAndFeel();
    TransparentCalloutLaf_Global* getCalloutLookAndFeel() const noexcept { return calloutLookAndFeel.get(); }

private:
    EditorChildren& children;
    juce::Component& window;
    MorvDialog::EmbeddedDialogStack& dialogs;
    juce::ComponentListener& menuBoxListener;

    std::unique_ptr<TransparentCalloutLaf_Global> calloutLookAndFeel;
    bool bypassOverlayShown = false;

    JUCE_DECLARE_NON_COPYABLE (EditorLayers)
};
