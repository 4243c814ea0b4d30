/*
 * Shared helpers for the tests: a signal whose frames carry their own numbers, checks that such
 * frames arrived intact, a thread with a small stack, and string repetition. makeSignal and
 * areInOrder both rely on scramble, so they have to change together.
 */
#include "Support.h"

#include "standin/Audio.h"

#include <bit>
#include <pthread.h>

namespace
{

// The product wraps at 32 bits. As the factor is odd, different frame numbers still give different
// results.
uint32_t scramble (uint32_t frameNumber)
{
    return frameNumber * 2654435761u;
}

} // namespace

juce::AudioBuffer<float> makeSignal (uint32_t firstFrame, int numFrames, int numChannels)
{
    juce::AudioBuffer<float> signal (numChannels, numFrames);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Each channel counts from firstFrame again, so that the samples of one frame share a
        // number.
        auto frameNumber = firstFrame;

        for (auto& sample : std::span (signal.getWritePointer (channel), (size_t) numFrames))
            sample = std::bit_cast<float> (channel == 0 ? scramble (frameNumber++) : frameNumber++);
    }

    return signal;
}

testing::AssertionResult areInOrder (const Frames& frames)
{
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (frames[i].left != scramble (frames[i].right))
            return testing::AssertionFailure() << "frame " << frames[i].right << " is altered";

        // An equal number fails too, so a frame that is sent twice is caught.
        if (i > 0 && frames[i].right <= frames[i - 1].right)
            return testing::AssertionFailure() << "frame " << frames[i].right << " came after " << frames[i - 1].right;
    }

    return testing::AssertionSuccess();
}

testing::AssertionResult receivesExactly (StandInApp::Link& link, const juce::AudioBuffer<float>& audio)
{
    const auto expected = toFrames (audio);

    if (! waitUntil ([&] { return link.getNumFrames() >= expected.size(); }))
        return testing::AssertionFailure() << link.getNumFrames() << " of " << expected.size() << " frames arrived";

    // The recording may hold more than was waited for; surplus frames make the comparison fail.
    if (link.takeRecording().frames != expected)
        return testing::AssertionFailure() << "other frames arrived than were played";

    return testing::AssertionSuccess();
}

void runOnSmallStack (std::function<void()> function)
{
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so the function travels through the void pointer.
    const auto call = [] (void* target) -> void*
    {
        (*static_cast<std::function<void()>*> (target))();
        return nullptr;
    };

    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, 512 * 1024);

    pthread_t thread;
    ASSERT_EQ (pthread_create (&thread, &attributes, call, &function), 0);
    // The thread uses the local function object, so this must not return before the thread ends.
    pthread_join (thread, nullptr);
    pthread_attr_destroy (&attributes);
}

std::string repeat (std::string_view text, size_t count)
{
    std::string repeated;

    for (size_t i = 0; i < count; ++i)
        repeated += text;

    return repeated;
}
