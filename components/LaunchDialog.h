#pragma once

#include "components/DialogContents.h"
#include "components/EmbeddedDialogHost.h"

#include <functional>
#include <memory>

namespace MorvDialog
{
// Whatever shows dialog hosts over its window (the editor, through its EmbeddedDialogStack).
// The finish step of a dialog holds a weak reference to it and does nothing once it has gone.
class DialogOwner
{
public:
    virtual ~DialogOwner();

    // Takes ownership of the host, shows it over the whole window with the keyboard focus and
    // returns it; null (and nothing shown) when no host was given or it could not be shown.
    virtual juce::Component* showEmbeddedDialog (std::unique_ptr<juce::Component> host) = 0;

    // Closes a host shown by showEmbeddedDialog; null, or a host it does not own, is ignored.
    virtual void closeEmbeddedDialog (juce::Component* host) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (DialogOwner)
};

// Makes a new content; null means no dialog.
template <typename Content>
using DialogContentFactory = std::function<Content*()>;

// Connects the content's buttons (and Return) to the finish step, and installs the content's
// look-and-feel on the host.
template <typename Content>
using DialogContentWiring = std::function<void (Content* content, juce::Component* host, DialogResultCallback finish)>;

// Receives the result together with the still-living content.
template <typename Content>
using DialogContentResultHandler = std::function<void (Content* content, int result)>;

// Shows a dialog through the owner: makes the content with the factory, puts it in a new host
// (which owns it), gives the host the finish step, hands the host to the owner and then calls the
// wiring (when set) with the content, the host and the finish step.
//
// The finish step runs once per dialog, on the first result: it calls the handler (when set and
// the content is still there) while the dialog is still shown, then asks the owner to close the
// host. It does nothing once the owner has gone. A null owner, an empty factory or a null content
// shows nothing and calls none of the functions.
template <typename Content>
void launchDialog (DialogOwner* owner, DialogContentFactory<Content> factory, DialogContentWiring<Content> wiring,
                   DialogContentResultHandler<Content> handler);

extern template void launchDialog<ConfirmContent> (DialogOwner*, DialogContentFactory<ConfirmContent>,
                                                   DialogContentWiring<ConfirmContent>,
                                                   DialogContentResultHandler<ConfirmContent>);
extern template void launchDialog<PresetNameContent> (DialogOwner*, DialogContentFactory<PresetNameContent>,
                                                      DialogContentWiring<PresetNameContent>,
                                                      DialogContentResultHandler<PresetNameContent>);
} // namespace MorvDialog
