/*
 * Polls a condition about once a millisecond until it holds or the deadline passes.
 */
#include "Wait.h"

#include <juce_events/juce_events.h>

bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    constexpr int pollMs = 1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;

    while (! condition())
    {
        // Comes after the check, so even a timeout of zero tries the condition once.
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        if (juce::MessageManager::existsAndIsCurrentThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (pollMs);
        else
            juce::Thread::sleep (pollMs);
    }

    return true;
}
