// Everything at once: the app and the host both do their worst while audio streams.

#include "Support.h"
#include "standin/Audio.h"
#include "standin/StandInHost.h"

namespace
{

// At 48 kHz, 9600 frames last 0.2 seconds.
constexpr int numRounds = 25, framesPerRound = 9600;

/** Each round has a rate of its own, so a hello tells which round it was sent in. */
constexpr int rateOfFirstRound = 48000;

// The seed is fixed, so the random numbers repeat from run to run, though their timing against the
// host doesn't. Of 20 draws, 16 send an ordinary status, so links live long enough to carry audio
// between the hang-ups.
void misbehave (std::stop_token stop, StandInApp& app)
{
    for (juce::Random random (1); ! stop.stop_requested(); juce::Thread::sleep (random.nextInt (5)))
    {
        if (auto* link = app.findLink())
        {
            switch (random.nextInt (20))
            {
                case 0: link->hangUp(); break;
                case 1: link->kill(); break;
                case 2: link->sendStatus ({}); break;
                case 3: link->send (StandInApp::formatStatus ({}) + StandInApp::formatStatus ({ true })); break;
                default: link->sendStatus ({ true, random.nextBool(), std::to_string (random.nextInt()) });
            }
        }
    }
}

void playRound (StandInHost& host, int round, const juce::MemoryBlock& sendingState)
{
    // Round 3 runs at 48003 Hz and plays frames from 28800 on, which ties a link's hello to the
    // earliest frame it may carry.
    ASSERT_TRUE (host.initialise ({ .sampleRate = (double) (rateOfFirstRound + round), .blockSize = 64 }));

    const auto audio = makeSignal ((uint32_t) (round * framesPerRound), framesPerRound);
    auto output = host.play (audio);

    // The order matters: setSend stops the stream, and restoring sendingState starts it again for
    // the next round.
    const std::function<void()> hostCalls[] = {
        [&] { host.showView(); },
        [&] { host.nameTrack ("Take " + juce::String (round)); },
        [&] { host.setSend (false); },
        [&] { host.save(); },
        [&] { host.restore (sendingState); },
        [&] { host.closeView(); },
    };

    for (const auto& call : hostCalls)
    {
        call();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    EXPECT_TRUE (toFrames (output.get()) == toFrames (audio)) << "the host's audio was altered";
}

void expectOnlyFreshFramesInOrder (StandInApp& app)
{
    Frames allFrames;

    for (size_t i = 0; i < app.getNumLinks(); ++i)
    {
        auto& link = app.getLink (i);
        const auto frames = link.takeRecording().frames;
        EXPECT_FALSE (link.isGarbled());

        if (frames.empty())
            continue;

        // The right sample is the frame's number. If the hello says 48003, a first frame below
        // 28800 is left over from an earlier round.
        const auto round = (int) juce::JSON::parse (link.getHello())["sr"] - rateOfFirstRound;
        EXPECT_GE ((int) frames.front().right, round * framesPerRound) << "frames from before the hello";
        // Joining the links' recordings lets areInOrder also catch a frame repeated or sent late
        // on a later link.
        std::ranges::copy (frames, std::back_inserter (allFrames));
    }

    EXPECT_FALSE (allFrames.empty());
    EXPECT_TRUE (areInOrder (allFrames));
}

} // namespace

TEST (Stress, TheHostsAudioIsUntouchedAndTheAppsIsInOrder)
{
    ASSERT_TRUE (StandInHost::hasDisplay()) << "Run this through scripts/with-display";

    for (const auto source : { StandInHost::Source::processor, StandInHost::Source::bundle })
    {
        StandInApp app;

        {
            // Leaving this block destroys the host first, then stops and joins the thread, all
            // while the app still exists.
            const std::jthread unrulyApp (misbehave, std::ref (app));
            StandInHost host (source);
            // Saved before a round can turn the switch off.
            const auto sendingState = host.save();

            for (int round = 0; round < numRounds; ++round)
                playRound (host, round, sendingState);
        }

        // Once no link is left, nothing more is added to the recordings.
        ASSERT_TRUE (waitUntil ([&] { return app.findLink() == nullptr; }));
        expectOnlyFreshFramesInOrder (app);
    }
}
