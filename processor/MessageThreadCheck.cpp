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
    return recorded != nullptr && recorded == juce::Thread::getCurrentThreadId();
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
