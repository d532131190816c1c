#pragma once

#include "components/EmbeddedDialogStack.h"
#include "editor/AbCompare.h"
#include "editor/EditorChildren.h"
#include "editor/EditorLayers.h"
#include "editor/KeyboardShortcuts.h"
#include "editor/ModeButtons.h"
#include "editor/PresetBar.h"
#include "editor/PresetCatalogue.h"
#include "editor/PresetMenu.h"
#include "editor/PresetSaveDelete.h"
#include "editor/SidePanels.h"
#include "editor/WindowTooltips.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class MorvVeltraneAudioProcessor;

// The plug-in's window: a fixed 752 x 608 editor on a mode background, with a top bar (the hit
// box over the logo, "<", the preset display, ">", "A", "B", "+" and "BYP"), six style knobs, a
// level meter, a bottom row of six small knobs and three side panels that are hidden at first.
//
// The window sits on top of its units and wires them: its children (EditorChildren, whose
// members it inherits, so every child is reached by name on the window), the layers they are
// stacked in, the dialogs, the mode buttons and backgrounds, the preset catalogue, bar, menu and
// save/delete flows, A/B compare, the side panels and the keyboard shortcuts. No unit knows the
// window: each gets what it uses, and the window connects what lies side by side through the
// units' hooks. The window itself routes clicks, parameter changes, processor broadcasts, timer
// ticks and commands, and builds and tears itself down in a fixed order. Message thread, except
// parameterChanged.
class MorvVeltraneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          public juce::Button::Listener,
                                          public juce::ChangeListener,
                                          public juce::AudioProcessorValueTreeState::Listener,
                                          public juce::AsyncUpdater,
                                          public juce::ComponentListener,
                                          public juce::Timer,
                                          public EditorChildren
{
public:
    explicit MorvVeltraneAudioProcessorEditor (MorvVeltraneAudioProcessor& processor);
    ~MorvVeltraneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void timerCallback() override;

    EditorLayers& getLayers() noexcept { return layers; }
    MorvDialog::EmbeddedDialogStack& getDialogs() noexcept { return dialogs; }
    ModeButtons& getModeButtons() noexcept { return modeButtons; }
    PresetCatalogue& getPresetCatalogue() noexcept { return presetCatalogue; }
    PresetBar& getPresetBar() noexcept { return presetBar; }
    PresetMenu& getPresetMenu() noexcept { return presetMenu; }
    PresetSaveDelete& getPresetSaveDelete() noexcept { return presetSaveDelete; }
    AbCompare& getAbCompare() noexcept { return abCompare; }
    SidePanels& getSidePanels() noexcept { return sidePanels; }
    KeyboardShortcuts& getKeyboardShortcuts() noexcept { return keyboardShortcuts; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }

private:
    // Connects the units to one another and to the children's actions.
    void wireUnits();
    void fillShortcutCommands();

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept;

    int lastPresetRevision = -1;
    int lastFeatureRevision = -1;
    MorvVeltraneAudioProcessor& audioProcessor;

    // Takes up the pending parameter changes below: from the asynchronous update posted on the
    // message thread, and from the timer for changes made on any other thread.
    void applyPendingParameterChanges();

    // Pending changes of the parameters the window listens to. A change made on the message
    // thread posts an asynchronous update; one made on another thread (the host's audio thread)
    // only sets its flag, and the timer takes it up within pendingPollMilliseconds, since a post
    // would lock the message queue and make a system call there.
    static constexpr int pendingPollMilliseconds = 20;
    // The auto-gain readout is refreshed every this many timer ticks (200 ms).
    static constexpr int autoGainTextTicks = 10;
    int ticksUntilAutoGainText = 0;
    std::atomic<bool> bypassPending { false };
    std::atomic<bool> cleanModePending { false };
    std::atomic<bool> clarityAutoGainPending { false };
    std::atomic<bool> clipModePending { false };
    std::atomic<bool> pendingBypassOn { false };

    // Set when the destructor starts: the asynchronous callbacks and the units' menus do nothing
    // from then on.
    bool shuttingDown = false;

    // True while the constructor runs: the attachments then set the switches' first states,
    // which reach buttonClicked as clicks but are no clicks of the user's.
    bool opening = true;

    //==============================================================================
    // The units, built after the children they drive and gone before them, each after the ones
    // it uses.
    MorvDialog::EmbeddedDialogStack dialogs { *this };
    EditorLayers layers { *this, *this, dialogs, *this };
    PresetCatalogue presetCatalogue;
    ModeButtons modeButtons;
    PresetBar presetBar;
    PresetSaveDelete presetSaveDelete;
    PresetMenu presetMenu;
    AbCompare abCompare;
    SidePanels sidePanels;
    KeyboardShortcuts keyboardShortcuts;

    // Shows a child's tooltip (the preset display's id) once the pointer has rested on it; a
    // child of the window, drawn inside it in any host and gone with it.
    WindowTooltips tooltipWindow { *this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorvVeltraneAudioProcessorEditor)
};
