#include "processor/HostChangeReporter.h"

HostChangeReporter::HostChangeReporter (juce::AudioProcessor& processorToReportFor, MessageThreadCheck& messageThreadToAsk,
                                        bool reportParameterChanges)
    : processor (processorToReportFor), messageThread (messageThreadToAsk), reportsParameterChanges (reportParameterChanges)
{
    if (reportsParameterChanges)
        processor.addListener (this);
}

HostChangeReporter::~HostChangeReporter()
{
    if (reportsParameterChanges)
        processor.removeListener (this);
    cancelPendingUpdate();
}

void HostChangeReporter::stateChanged()
{
    if (! isRestoringOnThisThread())
        triggerAsyncUpdate(); // many triggers before the message thread runs give one callback
}

bool HostChangeReporter::isRestoringOnThisThread() const noexcept
{
    const auto self = juce::Thread::getCurrentThreadId();
    for (const auto& slot : restoringThreads)
        if (slot.load() == self)
            return true;
    return false;
}

void HostChangeReporter::handleAsyncUpdate()
{
    messageThread.noteIfMessageThread();
    processor.updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

// Runs on whichever thread changed the parameter, the host's audio thread included: a change
// made off the message thread is the host's and returns here, before anything else is done.
void HostChangeReporter::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    if (messageThread.isMessageThread())
        stateChanged();
}

// Only the thread itself ever writes its own id into a slot or clears it, so a thread that
// finds its id is inside one of its own restores.
HostChangeReporter::ScopedRestore::ScopedRestore (HostChangeReporter& reporterToMute)
    : reporter (reporterToMute)
{
    if (reporter.isRestoringOnThisThread())
        return;

    const auto self = juce::Thread::getCurrentThreadId();
    for (int i = 0; i < maxConcurrentRestores; ++i)
    {
        juce::Thread::ThreadID expected = nullptr;
        if (reporter.restoringThreads[(size_t) i].compare_exchange_strong (expected, self))
        {
            claimedSlot = i;
            return;
        }
    }
}

HostChangeReporter::ScopedRestore::~ScopedRestore()
{
    if (claimedSlot >= 0)
        reporter.restoringThreads[(size_t) claimedSlot].store (nullptr);
}
