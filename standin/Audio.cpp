/*
 * Turns audio into frames of raw bits, looks for received packets in what was played, and paces
 * the thread that plays.
 */
#include "Audio.h"

#include <algorithm>
#include <bit>

Frames toFrames (const juce::AudioBuffer<float>& audio)
{
    const auto* left = audio.getReadPointer (0);
    const auto* right = audio.getNumChannels() > 1 ? audio.getReadPointer (1) : left;
    Frames frames;

    // As bits, 0.0 differs from -0.0, and a NaN equals itself.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        frames.push_back ({ std::bit_cast<uint32_t> (left[i]), std::bit_cast<uint32_t> (right[i]) });

    return frames;
}

bool isUnaltered (const StandInApp::Recording& recording, const Frames& played)
{
    std::span<const Frame> toMatch (recording.frames), toSearch (played);

    for (const auto& packet : recording.packets)
    {
        // Taking the earliest match leaves the most audio for later packets to be found in.
        const auto match = std::ranges::search (toSearch, toMatch.first (packet.numFrames));

        if (match.empty())
            return false;

        toMatch = toMatch.subspan (packet.numFrames);
        toSearch = { match.end(), toSearch.end() };
    }

    return true;
}

BlockClock::BlockClock (double sampleRate, int blockSize) : period (std::llround (1.0e9 * blockSize / sampleRate)) {}

void BlockClock::waitForNextBlock()
{
    std::this_thread::sleep_until (nextBlock);
    // A thread more than half a period late gets its next block half a period from now.
    nextBlock = std::max (nextBlock + period, std::chrono::steady_clock::now() + period / 2);
}
