#pragma once

#include "StandInApp.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Returns the audio as the app should receive it: the first two channels, or the only one twice. */
Frames toFrames (const juce::AudioBuffer<float>&);

/** Returns true if each packet is an unbroken stretch of what was played, later than the packet before.
    The plug-in may drop frames between two packets, but never within one.
*/
bool isUnaltered (const StandInApp::Recording&, const Frames& played);

/** Paces an audio thread as a sound card does: after a delay it goes on from there, rather than catch up. */
class BlockClock
{
public:
    BlockClock (double sampleRate, int blockSize);

    void waitForNextBlock();

private:
    const std::chrono::nanoseconds period;
    std::chrono::steady_clock::time_point nextBlock = std::chrono::steady_clock::now();
};
