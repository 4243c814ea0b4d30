#pragma once

#include "StandInApp.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Returns the audio as the app should receive it: the first two channels, or the only one twice. */
Frames toFrames (const juce::AudioBuffer<float>&);
