#include "processor/MessageThreadCheck.h"

MessageThreadCheck::MessageThreadCheck()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        noteIfMessageThread();
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        triggerAsyncUpdate(); // made off the message thread: it notes itself when it runs
}

MessageThreadCheck::~MessageThreadCheck()
{
    cancelPendingUpdate();
}

bool MessageThreadCheck::isMessageThread() const noexcept
{
    const auto recorded = messageThread.load (std::memory_order_acquire);
    if (recorded == nullptr || recorded != juce::Thread::getCurrentThreadId())
        return false;

    // The id matches: either this is the message thread, or a thread that took over the id of
    // a recorded message thread that has since ended.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return true;

    // The record is stale: its thread has ended, or is the message thread no more. Drop it,
    // unless the message thread has noted itself meanwhile.
    auto stale = recorded;
    messageThread.compare_exchange_strong (stale, nullptr, std::memory_order_acq_rel);
    return false;
}

void MessageThreadCheck::noteIfMessageThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);
}

void MessageThreadCheck::handleAsyncUpdate()
{
    noteIfMessageThread();
}
