#pragma once

#include <algorithm>

/** How much audio may wait for the app. Late audio is no use to a live session, so the oldest goes. */
namespace Backlog
{

constexpr int queueCapacityFrames = 65536;

/** Returns the number of frames that may wait: 30 ms, counted at 48 kHz or more. */
constexpr int getLimit (double sampleRate)
{
    constexpr double lowestRateHz = 48000.0;
    constexpr double limitSeconds = 0.03;

    // In this order, std::max also turns a NaN into the lowest rate.
    return (int) std::min (std::max (lowestRateHz, sampleRate) * limitSeconds, (double) queueCapacityFrames);
}

/** Returns how many of the waiting frames to drop: none up to the limit, else all but a third of it.

    One host block is not a backlog, so a block that exceeds the limit by itself is allowed on top.
*/
constexpr int getNumFramesToDrop (int numWaiting, double sampleRate, int longestBlock)
{
    const auto limit = getLimit (sampleRate);
    const auto backlog = longestBlock > limit ? numWaiting - longestBlock : numWaiting;

    return backlog > limit ? backlog - limit / 3 : 0;
}

} // namespace Backlog
