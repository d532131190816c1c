#include "editor/SidePanels.h"

#include "components/EmbeddedDialogStack.h"
#include "editor/ButtonColours.h"
#include "editor/EditorChildren.h"
#include "editor/EditorLayers.h"
#include "editor/ModeButtons.h"
#include "editor/UserManual.h"
#include "processor/PluginProcessor.h"

SidePanels::SidePanels (EditorChildren& childrenToUse, EditorLayers& layersToUse, ModeButtons& modeButtonsToUse,
                        MorvDialog::EmbeddedDialogStack& dialogsToUse, MorvVeltraneAudioProcessor& processorToUse,
                        juce::Component& windowToWatch, const bool& closing)
    : children (childrenToUse),
      layers (layersToUse),
      modeButtons (modeButtonsToUse),
      dialogs (dialogsToUse),
      processor (processorToUse),
      window (windowToWatch),
      windowClosing (closing)
{
    // The default hands the URL to the system browser; open() calls it only with a non-empty link.
    openLink = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
}

void SidePanels::attach()
{
    // Passing true lets presses on any nested child of the window reach the listener, not only
    // presses on the window itself.
    window.addMouseListener (&autoCloseListener, true);
}

void SidePanels::detach()
{
    // Passing true moves every fading panel straight to its end state, so no fade is left running
    // once the listener is gone.
    componentAnimator.cancelAllAnimations (true);
    window.removeMouseListener (&autoCloseListener);
}

//==============================================================================
// From alpha 0: the animator leaves a panel that is already visible at full alpha alone.
void SidePanels::fadeInPanel (juce::Component& panel)
{
    panel.setAlpha (0.0f);
    // Raises the panel above its siblings without taking the keyboard focus.
    panel.toFront (false);
    panel.setVisible (true);
    componentAnimator.fadeIn (&panel, fadeMs);
}

// The fade runs on a proxy image, so the panel itself is hidden at once.
void SidePanels::fadeOutAndHide (juce::Component& panel)
{
    componentAnimator.fadeOut (&panel, fadeMs);
    panel.setVisible (false);
}

void SidePanels::toggleOptionsPanel()
{
    if (children.optionsPanel.isVisible())
        fadeOutAndHide (children.optionsPanel);
    else
        fadeInPanel (children.optionsPanel);

    // Each toggle ends here, so the layers are restacked for the new visibility.
    layers.refreshPanelsAndOverlays();
}

void SidePanels::toggleExtraControlsPanel()
{
    // By now the click, or the shortcut's setToggleState, has already flipped the state, so it
    // tells which way to go.
    const auto on = children.extraPanelButton.getToggleState();
    children.extraPanelButton.setTextAnimated (on ? "-" : "+");

    if (on)
        fadeInPanel (children.extraControlsPanel);
    else
        fadeOutAndHide (children.extraControlsPanel);

    layers.refreshPanelsAndOverlays();
}

void SidePanels::toggleExtraControlsFromShortcut()
{
    const auto wasOn = children.extraPanelButton.getToggleState();

    // Flips "+" as a click does: its white flash, its text and the panel's fade (the button's
    // own click handler, run synchronously here).
    children.extraPanelButton.setToggleState (! wasOn, juce::sendNotificationSync);

    // Unlike the click, the key opens the extra controls in place of an open V3 panel.
    if (! wasOn && children.v3Panel.isVisible())
        fadeOutAndHide (children.v3Panel);

    layers.refreshPanelsAndOverlays();
}

void SidePanels::toggleV3Panel()
{
    if (children.v3Panel.isVisible())
    {
        fadeOutAndHide (children.v3Panel);
    }
    else
    {
        if (children.extraControlsPanel.isVisible())
        {
            fadeOutAndHide (children.extraControlsPanel);
            // dontSendNotification keeps the button's click handler from running a second
            // fade-out; the "+" is set without the text animation.
            children.extraPanelButton.setToggleState (false, juce::dontSendNotification);
            children.extraPanelButton.setText ("+");
        }
        modeButtons.updateV3Button();
        fadeInPanel (children.v3Panel);
    }

    layers.refreshPanelsAndOverlays();
}

void SidePanels::closeOptionsPanelOnOutsideClick (const juce::MouseEvent& event)
{
    // windowClosing is a reference to the owner's flag, so a close that has begun is seen at once;
    // presses made while a dialog is open leave the panel open.
    if (windowClosing || dialogs.getOpenDialogCount() > 0 || ! children.optionsPanel.isVisible())
        return;

    // The position is relative to the component that was hit; in screen coordinates it can be
    // compared with the screen bounds below.
    const auto point = event.eventComponent != nullptr ? event.eventComponent->localPointToGlobal (event.getPosition())
                                                       : event.getScreenPosition();

    if (children.optionsPanel.getScreenBounds().contains (point))
        return;
    if (children.optionsToggleButton.getScreenBounds().contains (point))
        return; // the hit box's own click toggles the panel

    toggleOptionsPanel();
}

//==============================================================================
void SidePanels::updateShortcutsButton()
{
    const auto on = processor.getUiShortcutsEnabled();
    // No notification, so mirroring the setting does not run the button's handler and toggle it
    // again.
    children.shortcutsButton.setToggleState (on, juce::dontSendNotification);
    setBarButtonColours (children.shortcutsButton, toggleButtonColours (on));
}

void SidePanels::toggleShortcuts()
{
    // The button is then set from the processor's stored value, not from the local flip, so the
    // two cannot disagree.
    processor.setUiShortcutsEnabled (! processor.getUiShortcutsEnabled());
    updateShortcutsButton();
}

void SidePanels::openManual()
{
    // With no site configured, manualLink writes the manual into this folder first, so a press may
    // touch the disk.
    open (UserManual::manualLink (UserManual::configuredWebsite(), applicationDataFolder()));
}

void SidePanels::openWebsite()
{
    open (UserManual::websiteLink (UserManual::configuredWebsite(), applicationDataFolder()));
}

juce::File SidePanels::applicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

// A manual that could not be written leaves nothing to open.
void SidePanels::open (const juce::URL& link)
{
    if (openLink != nullptr && ! link.isEmpty())
        openLink (link);
}
