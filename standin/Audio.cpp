#include "Audio.h"

#include <bit>

Frames toFrames (const juce::AudioBuffer<float>& audio)
{
    const auto* left = audio.getReadPointer (0);
    const auto* right = audio.getNumChannels() > 1 ? audio.getReadPointer (1) : left;
    Frames frames;

    for (int i = 0; i < audio.getNumSamples(); ++i)
        frames.push_back ({ std::bit_cast<uint32_t> (left[i]), std::bit_cast<uint32_t> (right[i]) });

    return frames;
}
