#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EditorChildren;
class EditorLayers;
class ModeButtons;
class MorvVeltraneAudioProcessor;

namespace MorvDialog
{
class EmbeddedDialogStack;
}

// The three panels that are hidden until asked for: the options panel at the left (opened by the
// hit box over the logo, closed by a click anywhere else), and, sharing one place at the right,
// the extra-controls panel ("+" and the I key) and the V3 panel (the G key). Every fade takes
// 150 ms. Also the options panel's buttons: the manual and the maker's web site, and the switch
// for the keyboard shortcuts. Message thread.
class SidePanels
{
public:
    static constexpr int fadeMs = 150;

    // `processor` holds the shortcuts setting; presses anywhere in `window` close the options
    // panel, except while a dialog is open or once `windowClosing` is true.
    SidePanels (EditorChildren& children, EditorLayers& layers, ModeButtons& modeButtons,
                MorvDialog::EmbeddedDialogStack& dialogs, MorvVeltraneAudioProcessor& processor, juce::Component& window,
                const bool& windowClosing);

    // Starts and stops listening to presses anywhere in the window (for the outside-click close).
    void attach();
    void detach();

    void toggleOptionsPanel();
    void toggleExtraControlsPanel();          // the "+" button's click
    void toggleExtraControlsFromShortcut();   // the I key
    void toggleV3Panel();                     // the G key
    void closeOptionsPanelOnOutsideClick (const juce::MouseEvent& event);

    void updateShortcutsButton();
    void toggleShortcuts();
    // MANUAL and WEBSITE: the maker's site when the build names one, else the manual built into
    // the plug-in and its About section (see UserManual).
    void openManual();
    void openWebsite();

    // Opens a link in the user's browser; tests replace it.
    std::function<void (const juce::URL&)> openLink;

    juce::ComponentAnimator& getPanelAnimator() noexcept { return componentAnimator; }

private:
    class OptionsPanelAutoCloseMouseListener : public juce::MouseListener
    {
    public:
        explicit OptionsPanelAutoCloseMouseListener (SidePanels& panelsToUse) : panels (panelsToUse) {}
        void mouseDown (const juce::MouseEvent& event) override { panels.closeOptionsPanelOnOutsideClick (event); }

    private:
        SidePanels& panels;
    };

    static juce::File applicationDataFolder();
    void open (const juce::URL& link);

    void fadeInPanel (juce::Component& panel);
    void fadeOutAndHide (juce::Component& panel);

    EditorChildren& children;
    EditorLayers& layers;
    ModeButtons& modeButtons;
    MorvDialog::EmbeddedDialogStack& dialogs;
    MorvVeltraneAudioProcessor& processor;
    juce::Component& window;
    const bool& windowClosing;

    OptionsPanelAutoCloseMouseListener autoCloseListener { *this };
    juce::ComponentAnimator componentAnimator;

    JUCE_DECLARE_NON_COPYABLE (SidePanels)
};
