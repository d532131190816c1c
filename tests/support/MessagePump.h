#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Header-only, so that the host tests (which link no product code) share it with the unit suites.
namespace veltrane::test
{
// Runs the message loop for up to `timeoutMs`, returning as soon as `done` is true.
inline bool pumpMessagesUntil (const std::function<bool()>& done, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// Runs the message loop for `ms` (asynchronous updates, timers, fades).
inline void pumpMessagesFor (int ms)
{
    pumpMessagesUntil ([] { return false; }, ms);
}
} // namespace veltrane::test
