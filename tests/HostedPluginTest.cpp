// The plug-in as a host meets it: once as the bare processor, once as the built bundle.

#include "Support.h"
#include "standin/Audio.h"
#include "standin/StandInHost.h"

namespace
{

// Runs each test twice, with a host made from the source that GetParam() gives. The signal carries
// on from one call of play() to the next through nextFrame, so a test can tell by the frames that
// arrive whether earlier ones were held back.
class HostedPluginTest : public testing::TestWithParam<StandInHost::Source>
{
protected:
    /** Plays the next stretch of the test signal, checks that it comes out untouched, and returns it. */
    juce::AudioBuffer<float> play (int numFrames, int numChannels = 2)
    {
        auto audio = makeSignal (nextFrame, numFrames, numChannels);
        // Moves on even if the check below fails, so that the next stretch starts where this one
        // ended.
        nextFrame += (uint32_t) numFrames;

        EXPECT_TRUE (toFrames (host.play (audio).get()) == toFrames (audio)) << "the host's audio was altered";
        return audio;
    }

    StandInApp::Link& startStreaming()
    {
        EXPECT_TRUE (host.initialise ({}));
        return host.connectTo (app);
    }

    // Members are destroyed in reverse order, so the host goes first and the app is there for as
    // long as the plug-in is.
    StandInApp app;
    StandInHost host { GetParam() };
    uint32_t nextFrame = 0;
};

} // namespace

// The names go by position, so they must keep the order of the values: index 0 is the processor,
// and whatever follows is called "Bundle".
INSTANTIATE_TEST_SUITE_P (, HostedPluginTest,
                          testing::Values (StandInHost::Source::processor, StandInHost::Source::bundle),
                          [] (const auto& test) { return test.index == 0 ? "Processor" : "Bundle"; });

TEST_P (HostedPluginTest, IsAStereoEffectWithOneSwitch)
{
    auto& plugin = host.getPlugin();
    EXPECT_EQ (plugin.getName(), "Vemora Bridge");
    EXPECT_FALSE (plugin.acceptsMidi() || plugin.producesMidi() || plugin.isMidiEffect());
    EXPECT_EQ (plugin.getLatencySamples(), 0);
    EXPECT_EQ (plugin.getTailLengthSeconds(), 0.0);

    for (const auto isInput : { true, false })
    {
        ASSERT_EQ (plugin.getBusCount (isInput), 1);
        EXPECT_EQ (plugin.getBus (isInput, 0)->getName(), isInput ? "Input" : "Output");
        EXPECT_TRUE (plugin.getChannelLayoutOfBus (isInput, 0) == juce::AudioChannelSet::stereo());
    }

    // The VST3 wrapper hashes the ID as the Audio Unit wrapper does, and adds a bypass parameter.
    const auto isBundle = GetParam() == StandInHost::Source::bundle;
    ASSERT_EQ (plugin.getParameters().size(), isBundle ? 2 : 1);

    // A cast to a reference throws if the parameter is of another type, which ends the test here
    // instead of going on with a null pointer.
    const auto& send = dynamic_cast<juce::HostedAudioProcessorParameter&> (*plugin.getParameters()[0]);
    EXPECT_EQ (send.getParameterID(), isBundle ? "3526536" : "send");
    EXPECT_EQ (send.getName (100), "Send to session");
    EXPECT_EQ (send.getText (0.0f, 100) + send.getText (1.0f, 100), "OffOn");
    EXPECT_EQ (send.getDefaultValue(), 1.0f);
    EXPECT_TRUE (send.isAutomatable() && host.isSendOn());
}

TEST_P (HostedPluginTest, RefusesToChangeTheNumberOfChannels)
{
    // Mono to stereo, stereo to mono and six inputs are each refused when the host initialises the
    // plug-in, before a block is played.
    EXPECT_FALSE (host.initialise ({ .numInputs = 1, .numOutputs = 2 }));
    EXPECT_FALSE (host.initialise ({ .numInputs = 2, .numOutputs = 1 }));
    EXPECT_FALSE (host.initialise ({ .numInputs = 6 }));
}

TEST_P (HostedPluginTest, ANamedTrackReachesTheAppBitForBit)
{
    host.nameTrack (juce::String::fromUTF8 ("Lead \"Voix\" é"));

    // Goes through 60 setups on one host, which is initialised anew for each. With blocks of 32,
    // the three stretches are 32, 256 and 31 frames long: one full block, eight blocks' worth and
    // one frame short of a block.
    for (const auto sampleRate : { 44100, 48000, 88200, 96000, 192000 })
        for (const auto numChannels : { 1, 2 })
            for (const auto blockSize : { 32, 128, 441, 1024, 2048, 4096 })
            {
                SCOPED_TRACE (testing::Message() << sampleRate << " Hz, " << numChannels << " x " << blockSize);
                ASSERT_TRUE (host.initialise ({ (double) sampleRate, blockSize, numChannels }));

                auto& link = host.connectTo (app);
                // The hello announces two channels even when the host plays mono. The quotes in
                // the track's name arrive escaped, as in JSON, and the rate as a decimal number,
                // such as 44100.0.
                EXPECT_TRUE (link.getHello().ends_with (R"("host": "DAW", "track": "Lead \"Voix\" é", "sr": )"
                                                        + std::to_string (sampleRate) + ".0, \"ch\": 2}\n"));

                // No more at a time than may wait, so that a busy machine can't bring on a trim.
                for (const auto numFrames : { blockSize, std::max (blockSize, 256), blockSize - 1 })
                    ASSERT_TRUE (receivesExactly (link, play (numFrames, numChannels)));
            }
}

TEST_P (HostedPluginTest, PassesSpecialValuesThroughAndOn)
{
    auto& link = startStreaming();
    // Read as floats, these are negative zero, the smallest positive and the largest negative
    // subnormal, both infinities and two NaNs. They are given as bits and copied in with memcpy,
    // since ordinary arithmetic could flush or change some of them.
    const uint32_t patterns[] { 0x80000000, 0x00000001, 0x807fffff, 0x7f800000, 0xff800000, 0x7f800001, 0xffffffff };
    juce::AudioBuffer<float> audio (2, std::size (patterns));

    for (const auto channel : { 0, 1 })
        std::memcpy (audio.getWritePointer (channel), patterns, sizeof (patterns));

    // Goes to the host directly, as play() would make its own signal, and so leaves nextFrame
    // alone.
    EXPECT_EQ (toFrames (host.play (audio).get()), toFrames (audio));
    EXPECT_TRUE (receivesExactly (link, audio));
}

TEST_P (HostedPluginTest, PausedOrBypassedItSendsNothingAndStaysConnected)
{
    auto& link = startStreaming();

    // Frames 0 to 999 play while paused, so the link must deliver 1000 to 1099 next. Likewise,
    // 1100 to 2099 are bypassed and 2100 to 2199 arrive, all over the link from the start of the
    // test.
    host.setSend (false);
    play (1000);
    host.setSend (true);
    EXPECT_TRUE (receivesExactly (link, play (100)));

    host.setBypassed (true);
    play (1000);
    host.setBypassed (false);
    EXPECT_TRUE (receivesExactly (link, play (100)));
}

TEST_P (HostedPluginTest, TheLinkOutlastsEverythingButANewRateOrName)
{
    auto& link = startStreaming();

    // The order matters: the fourth call leaves the plug-in uninitialised for the 100 frames that
    // follow it, and the fifth initialises it again. That one names only the block size, so the
    // rate stays the default that startStreaming() used.
    const std::function<void()> hostCalls[] = {
        [&] { host.reset(); },
        [&] { host.setOffline (true); },
        [&] { host.setOffline (false); },
        [&] { host.uninitialise(), host.reset(); },
        [&] { EXPECT_TRUE (host.initialise ({ .blockSize = 64 })); },
        [&] { host.restore (host.save()); },
    };

    for (const auto& call : hostCalls)
    {
        call();
        ASSERT_TRUE (receivesExactly (link, play (100)));
    }

    EXPECT_TRUE (link.isOpen());
}

TEST_P (HostedPluginTest, APausedTrackIsStillPausedInAReopenedProject)
{
    auto& link = startStreaming();

    StandInHost earlierSession (GetParam());
    ASSERT_TRUE (earlierSession.initialise ({}));
    earlierSession.setSend (false);
    earlierSession.play (makeSignal (0, 1)).wait(); // A VST3 learns of a change with its next block.

    // Only the saved state links the two hosts. This one was sending until now, so a pause can
    // only have come from the restored state.
    host.restore (earlierSession.save());
    EXPECT_FALSE (host.isSendOn());
    play (1000);

    host.setSend (true);
    EXPECT_TRUE (receivesExactly (link, play (100)));
}
