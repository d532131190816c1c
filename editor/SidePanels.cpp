#include "editor/SidePanels.h"

#include "editor/ButtonColours.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

namespace
{
// The maker's web site; the manual lives under "/manuals".
const char* const websiteAddress = "https://morvdsp.example";
} // namespace

SidePanels::SidePanels (MorvVeltraneAudioProcessorEditor& editorToUse)
    : editor (editorToUse)
{
    openLink = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
}

void SidePanels::attach()
{
    editor.addMouseListener (&autoCloseListener, true);
}

void SidePanels::detach()
{
    componentAnimator.cancelAllAnimations (true);
    editor.removeMouseListener (&autoCloseListener);
}

//==============================================================================
// From alpha 0: the animator leaves a panel that is already visible at full alpha alone.
void SidePanels::fadeIn (juce::Component& panel)
{
    panel.setAlpha (0.0f);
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
    if (editor.optionsPanel.isVisible())
        fadeOutAndHide (editor.optionsPanel);
    else
        fadeIn (editor.optionsPanel);

    editor.refreshPanelsAndOverlays();
}

void SidePanels::toggleExtraControlsPanel()
{
    const auto on = editor.extraPanelButton.getToggleState();
    editor.extraPanelButton.setTextAnimated (on ? "-" : "+");

    if (on)
        fadeIn (editor.extraControlsPanel);
    else
        fadeOutAndHide (editor.extraControlsPanel);

    editor.refreshPanelsAndOverlays();
}

void SidePanels::toggleExtraControlsFromShortcut()
{
    const auto wasOn = editor.extraPanelButton.getToggleState();

    // Flips "+" as a click does: its white flash, its text and the panel's fade (the button's
    // own click handler, run synchronously here).
    editor.extraPanelButton.setToggleState (! wasOn, juce::sendNotificationSync);

    // Unlike the click, the key opens the extra controls in place of an open V3 panel.
    if (! wasOn && editor.v3Panel.isVisible())
        fadeOutAndHide (editor.v3Panel);

    editor.refreshPanelsAndOverlays();
}

void SidePanels::toggleV3Panel()
{
    if (editor.v3Panel.isVisible())
    {
        fadeOutAndHide (editor.v3Panel);
    }
    else
    {
        if (editor.extraControlsPanel.isVisible())
        {
            fadeOutAndHide (editor.extraControlsPanel);
            editor.extraPanelButton.setToggleState (false, juce::dontSendNotification);
            editor.extraPanelButton.setText ("+");
        }
        editor.getModeButtons().updateV3Button();
        fadeIn (editor.v3Panel);
    }

    editor.refreshPanelsAndOverlays();
}

void SidePanels::closeOptionsPanelOnOutsideClick (const juce::MouseEvent& event)
{
    if (editor.isShuttingDown() || editor.getDialogs().getOpenDialogCount() > 0 || ! editor.optionsPanel.isVisible())
        return;

    const auto point = event.eventComponent != nullptr ? event.eventComponent->localPointToGlobal (event.getPosition())
                                                       : event.getScreenPosition();

    if (editor.optionsPanel.getScreenBounds().contains (point))
        return;
    if (editor.optionsToggleButton.getScreenBounds().contains (point))
        return; // the hit box's own click toggles the panel

    toggleOptionsPanel();
}

//==============================================================================
void SidePanels::updateShortcutsButton()
{
    const auto on = editor.getProcessor().getUiShortcutsEnabled();
    editor.shortcutsButton.setToggleState (on, juce::dontSendNotification);
    setBarButtonColours (editor.shortcutsButton, toggleButtonColours (on));
}

void SidePanels::toggleShortcuts()
{
    auto& processor = editor.getProcessor();
    processor.setUiShortcutsEnabled (! processor.getUiShortcutsEnabled());
    updateShortcutsButton();
}

void SidePanels::openManual()
{
    if (openLink != nullptr)
        openLink (juce::URL (juce::String (websiteAddress) + "/manuals"));
}

void SidePanels::openWebsite()
{
    if (openLink != nullptr)
        openLink (juce::URL (juce::String (websiteAddress) + "/"));
}
