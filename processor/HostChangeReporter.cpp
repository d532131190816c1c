#include "processor/HostChangeReporter.h"

HostChangeReporter::HostChangeReporter (juce::AudioProcessor& processorToReportFor, bool reportParameterChanges)
    : processor (processorToReportFor), reportsParameterChanges (reportParameterChanges)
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
    const auto restoring = restoringThread.load();
    return restoring != nullptr && restoring == juce::Thread::getCurrentThreadId();
}

void HostChangeReporter::handleAsyncUpdate()
{
    processor.updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

// Runs on whichever thread changed the parameter, the host's audio thread included: a change
// made off the message thread is the host's and returns here, before anything else is done.
void HostChangeReporter::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        stateChanged();
}

HostChangeReporter::ScopedRestore::ScopedRestore (HostChangeReporter& reporterToMute)
    : reporter (reporterToMute), previous (reporterToMute.restoringThread.exchange (juce::Thread::getCurrentThreadId()))
{
}

HostChangeReporter::ScopedRestore::~ScopedRestore()
{
    reporter.restoringThread.store (previous);
}
