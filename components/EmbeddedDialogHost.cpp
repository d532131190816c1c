/*
 * Implements the dimming layer that holds one dialog card, plus a process-wide count of running
 * dialog callbacks. The host owns its card through a unique_ptr and watches it through a
 * SafePointer, so a card deleted elsewhere reads as absent and is not deleted twice. Escape and
 * Return go to the result callback, and resized keeps the card centred. releaseDialogHost consults
 * the callback count, so hosts closed inside a ScopedDialogCallback scope are destroyed from the
 * message loop rather than while their own click handler is still on the stack.
 */
#include "components/EmbeddedDialogHost.h"

#include "components/DialogContents.h"

namespace MorvDialog
{
namespace
{
constexpr int defaultContentWidth = 640;
constexpr int defaultContentHeight = 384;

// A plain int shared by every host. It is only meant to be touched on the message thread, which
// the ScopedDialogCallback constructor asserts.
int runningDialogCallbacks = 0;
} // namespace

// content is declared before ownedContent, so its initialiser reads the pointer before the move
// empties contentToShow.
EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<juce::Component> contentToShow)
    : content (contentToShow.get()), ownedContent (std::move (contentToShow))
{
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    // The look-and-feel set on the host usually lives inside the content: let go of it before
    // the content goes.
    setLookAndFeel (nullptr);

    // A null SafePointer means the card was already deleted, so the unique_ptr gives up the stale
    // pointer instead of deleting it a second time.
    if (content == nullptr)
        (void) ownedContent.release(); // deleted elsewhere already
    else
        ownedContent.reset();
}

void EmbeddedDialogHost::setResultCallback (DialogResultCallback callback)
{
    resultCallback = std::move (callback);
}

void EmbeddedDialogHost::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80000000));
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    const int keyCode = key.getKeyCode();

    // The callback is copied before it runs: the finish step it leads to replaces it.
    if (keyCode == juce::KeyPress::escapeKey)
    {
        if (auto callback = resultCallback)
            callback (dialogCancelled);

        return true;
    }

    if (keyCode == juce::KeyPress::returnKey)
    {
        auto* shown = content.getComponent();
        // With no card left, Return is not consumed and travels on to the parent.
        if (shown == nullptr)
            return false;

        const auto* card = dynamic_cast<const MorvModalContent*> (shown);
        // A card that is not a MorvModalContent always lets Return confirm.
        const bool returnConfirms = card == nullptr || card->canConfirmWithReturn();

        if (! returnConfirms && ! key.getModifiers().isCtrlDown())
            return false;

        if (auto callback = resultCallback)
            callback (dialogConfirmed);

        return true;
    }

    return false;
}

void EmbeddedDialogHost::resized()
{
    auto* shown = content.getComponent();
    if (shown == nullptr)
        return;

    // For example, a 0 x 0 card in a 1000 x 600 host becomes 640 x 384 at (180, 108). A host
    // narrower than the card gives a negative offset, so the card overhangs both sides.
    const int cw = shown->getWidth() > 0 ? shown->getWidth() : defaultContentWidth;
    const int ch = shown->getHeight() > 0 ? shown->getHeight() : defaultContentHeight;
    shown->setBounds ((getWidth() - cw) / 2, (getHeight() - ch) / 2, cw, ch);
}

std::unique_ptr<EmbeddedDialogHost> makeEmbeddedDialogHost (std::unique_ptr<juce::Component> content)
{
    auto* shown = content.get();
    // The raw pointer is taken before the move, because content is empty afterwards.
    auto host = std::make_unique<EmbeddedDialogHost> (std::move (content));
    host->setOpaque (false);
    host->setInterceptsMouseClicks (true, true);
    host->setMouseClickGrabsKeyboardFocus (false);

    // A null content yields a host that only dims and takes clicks.
    if (shown != nullptr)
        host->addAndMakeVisible (shown);

    host->setWantsKeyboardFocus (true);
    return host;
}

//==============================================================================
ScopedDialogCallback::ScopedDialogCallback()
{
    // The assertion only checks in debug builds.
    JUCE_ASSERT_MESSAGE_THREAD
    ++runningDialogCallbacks;
}

ScopedDialogCallback::~ScopedDialogCallback()
{
    --runningDialogCallbacks;
}

bool isDialogCallbackRunning()
{
    return runningDialogCallbacks > 0;
}

void releaseDialogHost (std::unique_ptr<juce::Component> host)
{
    if (host == nullptr)
        return;

    if (! isDialogCallbackRunning())
    {
        host.reset();
        return;
    }

    // std::function needs a copyable holder. When the message cannot be posted, the lambda (and
    // with it the host) is destroyed here.
    juce::MessageManager::callAsync ([holder = std::shared_ptr<juce::Component> (std::move (host))]() mutable
    {
        holder.reset();
    });
}
} // namespace MorvDialog
