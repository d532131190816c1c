#include "editor/PluginEditor.h"

#include "components/EmbeddedImages.h"
#include "editor/EditorLayout.h"
#include "editor/X11WindowAtoms.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <BinaryData.h>

namespace
{
// The parameters whose changes the window itself shows (the knobs and switches follow their
// own attachments).
const char* const listenedParameterIds[] = { ParamIDs::bypassOn, ParamIDs::cleanMode, ParamIDs::clipMode,
                                             ParamIDs::clarityOn, ParamIDs::autoGainOn };
} // namespace

// The processor's editor is made here, beside the window, so that the processor needs to know
// nothing of the editor's code.
juce::AudioProcessorEditor* MorvVeltraneAudioProcessor::createEditor()
{
    // The host puts the window on screen after this returns; on an X server without a window
    // manager, the atoms that JUCE's window code needs must exist by then.
    ensureX11WindowAtomsExist();
    return new MorvVeltraneAudioProcessorEditor (*this);
}

//==============================================================================
MorvVeltraneAudioProcessorEditor::MorvVeltraneAudioProcessorEditor (MorvVeltraneAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      EditorChildren (*this, *this, p.getValueTreeState(), p),
      audioProcessor (p),
      presetCatalogue (p.getPresetManager(), [&p] { return p.getStateSlots().getLiveSlotInfo().presetId; }),
      modeButtons (*this, p.getValueTreeState(), p),
      presetBar (*this, layers, presetCatalogue, modeButtons, p.getStateSlots(), p.getValueTreeState(), dialogs),
      presetSaveDelete (presetCatalogue, presetBar, p.getStateSlots(), dialogs, *this),
      presetMenu (*this, layers, presetCatalogue, p.getStateSlots(), *this, shuttingDown),
      abCompare (*this, layers, p.getStateSlots(), dialogs, *this, shuttingDown),
      sidePanels (*this, layers, modeButtons, dialogs, p, *this, shuttingDown),
      keyboardShortcuts (*this, dialogs, [&p] { return p.getUiShortcutsEnabled(); })
{
    setLookAndFeel (&veltLookAndFeel);
    layers.createCalloutLookAndFeel();
    audioProcessor.addChangeListener (this);
    sidePanels.attach();

    // Backgrounds: the base image is painted by the window; the other two modes fade over it.
    // Decoding them is most of the first window's opening time, so they are decoded side by side.
    const auto backgrounds = getEmbeddedImages ({ { BinaryData::VELT_BG_png, BinaryData::VELT_BG_pngSize },
                                                  { BinaryData::VELT_BG_VELTTER_png, BinaryData::VELT_BG_VELTTER_pngSize },
                                                  { BinaryData::VELT_BG_CLEAN_png, BinaryData::VELT_BG_CLEAN_pngSize } });
    backgroundImage = backgrounds[0];
    mode1BackgroundOverlay.setImage (backgrounds[1]);
    mode2BackgroundOverlay.setImage (backgrounds[2]);

    // The children were only constructed with the window's bases; they join the window here,
    // once it is whole, and only then are the units wired to them.
    buildChildren();
    wireUnits();

    // What the children show at first: the live slot, the shortcuts setting, the V3 amount.
    abCompare.updateSlotButtons();
    sidePanels.updateShortcutsButton();
    v3AmountKnob.setValue (audioProcessor.getV3Amount(), juce::dontSendNotification);

    // A plug-in that is bypassed when the window opens shows the overlay at once.
    layers.showBypassState (isParameterOn (getValueTreeState(), ParamIDs::bypassOn), true);

    modeButtons.updateClipModeButton();
    modeButtons.updateCleanModeButton();
    modeButtons.updateClarityAndAutoGainButtons();
    modeButtons.updateV3Button();
    modeButtons.updateBackgroundForCleanMode (false);

    keyboardShortcuts.attach();

    for (auto* id : listenedParameterIds)
        getValueTreeState().addParameterListener (id, this);

    lastPresetRevision = audioProcessor.getPresetRevision();
    lastFeatureRevision = audioProcessor.getFeatureRevision();

    presetBar.updatePresetDisplay();

    startTimer (pendingPollMilliseconds);
    setSize (EditorLayout::width, EditorLayout::height);
    opening = false;
}

MorvVeltraneAudioProcessorEditor::~MorvVeltraneAudioProcessorEditor()
{
    stopTimer();
    shuttingDown = true;

    sidePanels.detach();
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);

    dialogs.closeAll();
    dismissInlineEditors();
    endKnobGestures(); // a knob held while the host closes the window: its gesture ends here

    audioProcessor.removeChangeListener (this);
    for (auto* id : listenedParameterIds)
        getValueTreeState().removeParameterListener (id, this);
    cancelPendingUpdate();

    keyboardShortcuts.detach();
    presetMenu.dismissForShutdown();
    abCompare.dismissStateMenu();
    layers.releaseCalloutLookAndFeel();

    releaseHitboxLookAndFeel();
    setLookAndFeel (nullptr);
}

void MorvVeltraneAudioProcessorEditor::wireUnits()
{
    // An open menu closes when a dialog opens; the dialog then lies above everything.
    dialogs.onBeforeShow = [this]
    {
        presetMenu.dismissPresetMenu();
        abCompare.dismissStateMenu();
    };
    dialogs.onDialogsChanged = [this] { layers.refreshPanelsAndOverlays(); };

    // The open menus lie above the top bar, the state menu above the preset browser; one menu
    // is open at a time, and a preset load closes the browser.
    layers.openMenuBoxes = { [this] { return presetMenu.getBox(); }, [this] { return abCompare.getBox(); } };
    presetMenu.onBeforeOpen = [this] { abCompare.dismissStateMenu(); };
    abCompare.onBeforeOpen = [this] { presetMenu.dismissPresetMenu(); };
    presetBar.onBeforeLoad = [this] { presetMenu.dismissPresetMenu(); };

    presetMenu.onPresetChosen = [this] (const juce::String& id) { presetBar.loadListedPreset (id); };
    presetMenu.onSavePreset = [this] { presetSaveDelete.showSavePresetDialog(); };
    presetMenu.onDeletePreset = [this] { presetSaveDelete.showDeletePresetDialog(); };
    abCompare.onLiveSlotChanged = [this] { presetBar.updatePresetDisplay(); };

    // The children's own actions (the rest of the clicks reach buttonClicked).
    optionsToggleButton.onClick = [this] { sidePanels.toggleOptionsPanel(); };
    extraPanelButton.onClick = [this] { sidePanels.toggleExtraControlsPanel(); };
    stateAButton.onRightClick = [this] (const juce::MouseEvent&) { abCompare.showStateMenu (0, stateAButton); };
    stateBButton.onRightClick = [this] (const juce::MouseEvent&) { abCompare.showStateMenu (1, stateBButton); };
    v3AmountKnob.onValueChange = [this] { audioProcessor.setV3Amount ((float) v3AmountKnob.getValue()); };

    fillShortcutCommands();
}

void MorvVeltraneAudioProcessorEditor::fillShortcutCommands()
{
    keyboardShortcuts.commands = {
        { EditorCommands::toggleExtraControls, [this] { sidePanels.toggleExtraControlsFromShortcut(); } },
        { EditorCommands::switchSlot, [this] { abCompare.switchToOtherSlot(); } },
        { EditorCommands::toggleBypass, [this] { toggleParameter (getValueTreeState(), ParamIDs::bypassOn); } },
        { EditorCommands::copyLiveSlot, [this] { abCompare.copyLiveSlotToOther(); } },
        { EditorCommands::togglePresetMenu, [this] { presetMenu.togglePresetMenu(); } },
        // The arrows act as the clicks of ">" and "<", flash included.
        { EditorCommands::nextPreset, [this] { buttonClicked (&nextPresetButton); } },
        { EditorCommands::previousPreset, [this] { buttonClicked (&prevPresetButton); } },
        { EditorCommands::cycleCleanMode, [this] { modeButtons.cycleCleanMode(); } },
        { EditorCommands::toggleV3Panel, [this] { sidePanels.toggleV3Panel(); } },
    };
}

juce::AudioProcessorValueTreeState& MorvVeltraneAudioProcessorEditor::getValueTreeState() noexcept
{
    return audioProcessor.getValueTreeState();
}

//==============================================================================
void MorvVeltraneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

void MorvVeltraneAudioProcessorEditor::resized()
{
    layOutChildren();
    layers.refreshPanelsAndOverlays();
}

//==============================================================================
void MorvVeltraneAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // Every click is marked with a flash, except on the preset display (its menu opens instead).
    // The switches tied to parameters also "click" whenever their parameter changes (the first
    // states while the window opens, an A/B switch, a preset load, automation): only a click of
    // the mouse flashes them, or they would take the one flash layer away from the button that
    // was clicked.
    const auto attachedSwitch = button == &bypassButton || button == &clarityButton || button == &autoGainButton;
    if (auto* barButton = dynamic_cast<BarButton*> (button);
        barButton != nullptr && button != &presetDisplayButton && ! opening && (! attachedSwitch || button->isOver()))
        layers.flashButtonOverlay (*barButton, 0.4f);

    if (button == &stateAButton)
        abCompare.selectSlot (0);
    else if (button == &stateBButton)
        abCompare.selectSlot (1);
    else if (button == &prevPresetButton)
        presetBar.stepPreset (-1);
    else if (button == &nextPresetButton)
        presetBar.stepPreset (+1);
    else if (button == &presetDisplayButton)
        presetMenu.togglePresetMenu();
    else if (button == &manualButton)
        sidePanels.openManual();
    else if (button == &websiteButton)
        sidePanels.openWebsite();
    else if (button == &shortcutsButton)
        sidePanels.toggleShortcuts();
    else if (button == &clipModeButton)
        modeButtons.cycleClipMode();
    else if (button == &cleanModeButton)
        modeButtons.cycleCleanMode();
    else if (button == &v3Button)
        modeButtons.toggleV3();
}

// Any thread: only flags are set here; the message thread does the rest. A post is made only on
// the message thread. (JUCE's own slider and button attachments on the same parameters still
// post from whichever thread makes the change: that is JUCE's behaviour, not this window's.)
void MorvVeltraneAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == ParamIDs::bypassOn)
    {
        pendingBypassOn.store (newValue > 0.5f, std::memory_order_relaxed);
        bypassPending.store (true, std::memory_order_release);
    }
    else if (parameterID == ParamIDs::cleanMode)
        cleanModePending.store (true, std::memory_order_release);
    else if (parameterID == ParamIDs::clipMode)
        clipModePending.store (true, std::memory_order_release);
    else if (parameterID == ParamIDs::clarityOn || parameterID == ParamIDs::autoGainOn)
        clarityAutoGainPending.store (true, std::memory_order_release);
    else
        return;

    if (audioProcessor.isOnMessageThread())
        triggerAsyncUpdate();
}

void MorvVeltraneAudioProcessorEditor::handleAsyncUpdate()
{
    applyPendingParameterChanges();
}

void MorvVeltraneAudioProcessorEditor::applyPendingParameterChanges()
{
    if (shuttingDown)
        return;

    bool changed = false;

    if (bypassPending.exchange (false, std::memory_order_acquire))
    {
        const auto on = pendingBypassOn.load (std::memory_order_relaxed);
        if (on != layers.isBypassStateShown())
        {
            layers.showBypassState (on, false);
            changed = true;
        }
    }

    if (cleanModePending.exchange (false, std::memory_order_acquire))
    {
        modeButtons.updateCleanModeButton();
        modeButtons.updateV3Button();
        modeButtons.updateBackgroundForCleanMode (true);
        changed = true;
    }

    if (clipModePending.exchange (false, std::memory_order_acquire))
    {
        modeButtons.updateClipModeButton();
        changed = true;
    }

    if (clarityAutoGainPending.exchange (false, std::memory_order_acquire))
    {
        modeButtons.updateClarityAndAutoGainButtons();
        layers.refreshPanelsAndOverlays();
        return;
    }

    if (changed)
        layers.refreshPanelsAndOverlays();
}

void MorvVeltraneAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &audioProcessor || shuttingDown)
        return;

    bool changed = false;
    if (const auto featureRevision = audioProcessor.getFeatureRevision(); featureRevision != lastFeatureRevision)
    {
        lastFeatureRevision = featureRevision;
        changed = true;
    }

    if (const auto presetRevision = audioProcessor.getPresetRevision(); presetRevision != lastPresetRevision)
    {
        lastPresetRevision = presetRevision;
        presetBar.updatePresetDisplay();
        // A host state load may have changed the live slot and the shortcuts setting.
        abCompare.updateSlotButtons();
        sidePanels.updateShortcutsButton();
    }
    else if (! changed)
        return;

    layers.refreshPanelsAndOverlays();
    repaint();
}

void MorvVeltraneAudioProcessorEditor::timerCallback()
{
    if (shuttingDown)
        return;

    applyPendingParameterChanges();

    if (--ticksUntilAutoGainText > 0)
        return;
    ticksUntilAutoGainText = autoGainTextTicks;

    if (v3Panel.isVisible())
        autoGainDebugLabel.setText (audioProcessor.getAutoGainDebugText(), juce::dontSendNotification);
}

void MorvVeltraneAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (shuttingDown || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    // Judged a moment later, once the box has finished hiding.
    juce::Component::SafePointer<MorvVeltraneAudioProcessorEditor> safeThis (this);
    juce::Timer::callAfterDelay (1, [safeThis]
    {
        if (safeThis != nullptr && ! safeThis->shuttingDown)
            safeThis->presetMenu.clearMenuHoverLock();
    });
}

void MorvVeltraneAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (shuttingDown)
        return;

    presetMenu.boxBeingDeleted (component);
    abCompare.boxBeingDeleted (component);
    presetMenu.clearMenuHoverLock();
}

void MorvVeltraneAudioProcessorEditor::handleCommandMessage (int commandId)
{
    keyboardShortcuts.handleCommand (commandId);
}
