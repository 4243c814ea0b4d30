#pragma once

#include <functional>

/** Runs the function, and returns how often it allocated, freed or locked in our code or in JUCE's. */
int countAllocationsAndLocks (const std::function<void()>&);
