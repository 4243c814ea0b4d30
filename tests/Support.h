#pragma once

#include "standin/StandInApp.h"
#include "standin/Wait.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

constexpr auto infinity = std::numeric_limits<float>::infinity();
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

/** Returns a stretch of an endless signal in which every frame differs.

    The bits of a right sample are the frame's number. Those of a left sample are that number
    scrambled, which gives floats of every kind: huge, denormal, quiet and signalling NaN.
*/
juce::AudioBuffer<float> makeSignal (uint32_t firstFrame, int numFrames, int numChannels = 2);

/** Checks that these are frames of that signal, each later than the one before. Gaps are allowed. */
testing::AssertionResult areInOrder (const Frames&);

/** Waits for as many frames as the audio has, takes them from the link and compares them with it. */
testing::AssertionResult receivesExactly (StandInApp::Link&, const juce::AudioBuffer<float>&);

/** Runs the function on a thread with the 512 KiB of stack that macOS gives all but the main thread. */
void runOnSmallStack (std::function<void()>);

std::string repeat (std::string_view text, size_t count);
