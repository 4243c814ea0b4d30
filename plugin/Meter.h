#pragma once

#include <algorithm>
#include <cmath>

/** The level meter's arithmetic. Levels are linear, with 1 as full scale. */
namespace Meter
{

/** Returns the level after one more tick: it rises to a peak at once, and falls gradually. */
inline float getNextLevel (float level, float peak)
{
    constexpr float decayPerTick = 0.85f;

    // Infinity would never decay.
    return std::max (std::isinf (peak) ? 1.0f : peak, level * decayPerTick);
}

/** Returns how much of the meter is filled: 0 at -60 dB, 1 at full scale, and linear in decibels between. */
inline float getFill (float level)
{
    constexpr float rangeDb = 60.0f;

    return level > 0.0f ? std::clamp ((20.0f * std::log10 (level) + rangeDb) / rangeDb, 0.0f, 1.0f) : 0.0f;
}

} // namespace Meter
