#include "plugin/Backlog.h"

#include "Support.h"

TEST (Backlog, LimitIsThirtyMillisecondsWithinTheQueue)
{
    const std::pair<double, int> cases[] = {
        { 0.0, 1440 },     { -1.0, 1440 },    { notANumber, 1440 }, { 44100.0, 1440 }, { 48000.0, 1440 },
        { 88200.0, 2646 }, { 96000.0, 2880 }, { 192000.0, 5760 },   { 1.0e12, 65536 }, { infinity, 65536 },
    };

    for (const auto& [sampleRate, limit] : cases)
        EXPECT_EQ (Backlog::getLimit (sampleRate), limit) << sampleRate;
}

TEST (Backlog, KeepsAThirdOfTheLimitAndOneLongBlock)
{
    const struct
    {
        double sampleRate;
        int longestBlock, numWaiting, numKept;
    } cases[] = {
        { 48000.0, 500, 1440, 1440 },  // At the limit
        { 48000.0, 500, 1441, 480 },   // Just past it
        { 48000.0, 500, 3000, 480 },   // Far past it
        { 48000.0, 1440, 2880, 480 },  // Blocks up to the limit earn nothing
        { 48000.0, 1441, 2881, 2881 }, // A longer one raises the limit
        { 48000.0, 1441, 2882, 1921 }, // and what is left after a trim
        { 48000.0, 4096, 4096, 4096 }, // One block is never a backlog
        { 96000.0, 2048, 2880, 2880 }, // A higher rate raises the limit
        { 96000.0, 2048, 4096, 960 },  // so that this block is no longer a long one
        { infinity, 512, 65535, 65535 },
    };

    for (const auto& [sampleRate, longestBlock, numWaiting, numKept] : cases)
        EXPECT_EQ (numWaiting - Backlog::getNumFramesToDrop (numWaiting, sampleRate, longestBlock), numKept)
            << numWaiting << " frames in blocks of " << longestBlock << " at " << sampleRate;
}
