#include "components/LaunchDialog.h"

namespace MorvDialog
{
DialogOwner::~DialogOwner() = default;

namespace
{
// What one dialog's finish step needs. Shared by every copy of the step (the host's, each
// button's, the Return handler's), so the dialog finishes once whichever copy runs first.
template <typename Content>
struct FinishState
{
    juce::WeakReference<DialogOwner> owner;
    juce::Component::SafePointer<Content> content;
    juce::Component::SafePointer<juce::Component> host;
    DialogContentResultHandler<Content> handler;
    bool finished = false;
};

template <typename Content>
void finishDialog (const std::shared_ptr<FinishState<Content>>& state, int result)
{
    if (state->finished || state->owner == nullptr)
        return;

    state->finished = true;
    const ScopedDialogCallback running;

    if (state->handler != nullptr && state->content != nullptr)
        state->handler (state->content.getComponent(), result);

    // The handler may have opened another dialog, or closed the owner.
    if (auto* owner = state->owner.get())
        owner->closeEmbeddedDialog (state->host.getComponent());
}
} // namespace

template <typename Content>
void launchDialog (DialogOwner* owner, DialogContentFactory<Content> factory, DialogContentWiring<Content> wiring,
                   DialogContentResultHandler<Content> handler)
{
    if (owner == nullptr || factory == nullptr)
        return;

    std::unique_ptr<Content> content (factory());
    if (content == nullptr)
        return;

    auto state = std::make_shared<FinishState<Content>>();
    state->owner = owner;
    state->content = content.get();
    state->handler = std::move (handler);

    auto* card = content.get();
    auto host = makeEmbeddedDialogHost (std::move (content));
    state->host = host.get();

    // Each copy holds the shared state, so a copy that is destroyed while it runs (the owner's
    // close replaces the host's) leaves the state alive until the step returns.
    DialogResultCallback finish = [state] (int result)
    {
        const auto keepAlive = state;
        finishDialog (keepAlive, result);
    };

    host->setResultCallback (finish);
    owner->showEmbeddedDialog (std::move (host));

    // The owner may have refused the host (and destroyed it).
    if (wiring != nullptr && state->host != nullptr && state->content != nullptr)
        wiring (card, state->host.getComponent(), finish);
}

template void launchDialog<ConfirmContent> (DialogOwner*, DialogContentFactory<ConfirmContent>,
                                            DialogContentWiring<ConfirmContent>, DialogContentResultHandler<ConfirmContent>);
template void launchDialog<PresetNameContent> (DialogOwner*, DialogContentFactory<PresetNameContent>,
                                               DialogContentWiring<PresetNameContent>,
                                               DialogContentResultHandler<PresetNameContent>);
} // namespace MorvDialog
