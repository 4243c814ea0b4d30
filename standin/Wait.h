#pragma once

#include <chrono>
#include <functional>

/** Far longer than anything should take, because the machine may be busy. */
constexpr std::chrono::seconds generousDeadline { 30 };

/** Returns true as soon as the condition holds, or false when the time is up.
    On JUCE's message thread, messages and timers go on meanwhile.
*/
[[nodiscard]] bool waitUntil (const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout = generousDeadline);
