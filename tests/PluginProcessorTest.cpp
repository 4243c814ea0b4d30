/*
 * Tests the processor directly, past the host's own playing: which layouts it takes, when it keeps
 * its track name, how it raises the peak level and whether its audio callback allocates or locks.
 * The host still creates the plug-in, and initialises, names or pauses it where a test needs that.
 * Blocks go straight to processBlock on the test's own thread, which is also the only thread whose
 * calls are counted.
 */
#include "plugin/PluginProcessor.h"

#include "RealTimeWatch.h"
#include "Support.h"
#include "standin/StandInHost.h"

namespace
{

class PluginProcessorTest : public testing::Test
{
protected:
    // Runs on the calling thread, with a MIDI buffer that already exists, so that nothing but
    // processBlock is measured.
    void process (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); }

    StandInApp app;
    StandInHost host { StandInHost::Source::processor };
    VemoraBridgeProcessor& processor = dynamic_cast<VemoraBridgeProcessor&> (host.getPlugin());
    juce::MidiBuffer midi;
};

} // namespace

TEST_F (PluginProcessorTest, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;

    const Set sets[] { Set::mono(),      Set::stereo(),        Set::disabled(),          Set::discreteChannels (1),
                       Set::createLCR(), Set::create5point1(), Set::discreteChannels (2) };

    // Compares addresses, not values: of the 49 pairs, only the first two sets paired with
    // themselves may pass. One discrete channel is therefore refused, although it is as many as
    // mono.
    for (const auto& input : sets)
        for (const auto& output : sets)
            EXPECT_EQ (processor.isBusesLayoutSupported ({ { input }, { output } }),
                       &input == &output && &input < sets + 2)
                << input.getDescription() << " to " << output.getDescription();

    EXPECT_FALSE (processor.isBusesLayoutSupported ({ {}, { Set::stereo() } }));
    EXPECT_FALSE (processor.isBusesLayoutSupported ({ { Set::stereo() }, {} }));
}

TEST_F (PluginProcessorTest, PropertiesWithoutANameKeepTheName)
{
    host.nameTrack ("Bass");
    processor.updateTrackProperties ({ .name = {}, .colour = juce::Colours::red });
    // The rate is given only after the nameless update, so a hello with both "Bass" and 44100.0
    // shows that the name survived it.
    ASSERT_TRUE (host.initialise ({ .sampleRate = 44100.0 }));

    EXPECT_TRUE (waitUntil ([&] { return app.findLink (R"("track": "Bass", "sr": 44100.0)"); }));
}

TEST_F (PluginProcessorTest, RaisesThePeakLevelOnlyWhileSending)
{
    // The peak is the largest magnitude in the first two channels, so -0.8 gives 0.8 and the 0.9
    // in a third channel is ignored. It never lowers the level that is there, and NaN samples or
    // empty blocks leave it alone. The switch is on above 0.5, so 0.51 sends, while 0.5 and NaN
    // don't.
    const struct
    {
        float send, peakBefore;
        std::vector<std::vector<float>> channels;
        float peakAfter;
    } cases[] = {
        { 1.0f, 0.0f, { { -0.8f, 0.3f } }, 0.8f },
        { 1.0f, 0.0f, { { 0.1f, 0.0f }, { 0.0f, -0.2f }, { 0.9f, 0.9f } }, 0.2f },
        { 1.0f, 0.9f, { { 0.5f }, { 0.5f } }, 0.9f },
        { 1.0f, 0.9f, { { 1.2f }, { 0.5f } }, 1.2f },
        { 1.0f, 0.3f, { { notANumber }, { notANumber } }, 0.3f },
        { 1.0f, 0.3f, { {}, {} }, 0.3f },
        { 1.0f, 0.3f, {}, 0.3f },
        { 0.51f, 0.0f, { { 1.0f } }, 1.0f },
        { 0.5f, 0.0f, { { 1.0f } }, 0.0f },
        { notANumber, 0.0f, { { 1.0f } }, 0.0f },
    };

    for (const auto& [send, peakBefore, channels, peakAfter] : cases)
    {
        // The first channel sets the length, so a case's channels must all be equally long.
        // Without channels, the block still has 8 frames.
        juce::AudioBuffer<float> block ((int) channels.size(), channels.empty() ? 8 : (int) channels[0].size());

        for (int i = 0; const auto& samples : channels)
            std::ranges::copy (samples, block.getWritePointer (i++));

        *processor.parameters.getRawParameterValue ("send") = send;
        processor.peakLevel = peakBefore;
        process (block);
        EXPECT_EQ (processor.peakLevel, peakAfter) << testing::PrintToString (channels) << " with send at " << send;
    }
}

TEST_F (PluginProcessorTest, ProcessBlockNeitherAllocatesNorLocks)
{
    // Shows first that the counter notices calls like these, since a zero from a counter that
    // doesn't work would mean nothing.
    ASSERT_GT (countAllocationsAndLocks ([&] { processor.sender.getStatus(); }), 0);
    ASSERT_GT (countAllocationsAndLocks ([&] { processor.getName(); }), 0);
    ASSERT_GT (countAllocationsAndLocks ([&] { makeSignal (0, 512); }), 0);

    const auto countInBlocks = [&]
    {
        auto count = 0;

        // The blocks are made and copied outside the counted function, so their own allocations
        // don't count. They cover stereo, mono and a very long block.
        for (auto block : { makeSignal (0, 512), makeSignal (0, 512, 1), makeSignal (0, 70000) })
            count += countAllocationsAndLocks ([&] { process (block); });

        return count;
    };

    EXPECT_EQ (countInBlocks(), 0) << "before the app listens";

    ASSERT_TRUE (host.initialise ({}));
    host.connectTo (app);
    EXPECT_EQ (countInBlocks(), 0) << "while streaming";

    host.setSend (false);
    EXPECT_EQ (countInBlocks(), 0) << "while paused";
}
