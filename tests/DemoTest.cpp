/*
 * Runs the built demo as a child process to see it give up with a plain message and exit code 1,
 * and tries isUnaltered on small hand-made recordings.
 */
#include "Support.h"
#include "standin/Audio.h"

namespace
{

void expectDemoToFail (const juce::StringArray& command, const juce::String& message)
{
    juce::ChildProcess demo;
    ASSERT_TRUE (demo.start (command));

    // Reading blocks until the demo's output ends, which can be just before the process does, so
    // the exit code has to wait.
    const auto output = demo.readAllProcessOutput();
    EXPECT_TRUE (output.startsWith (message)) << output;
    EXPECT_TRUE (waitUntil ([&] { return ! demo.isRunning(); }));
    EXPECT_EQ (demo.getExitCode(), 1u);
}

} // namespace

TEST (Demo, FailsPlainlyOnAnUnreadableFileOrATakenPort)
{
    expectDemoToFail ({ VEMORA_DEMO_PATH, "no such file.wav" }, "Can't read WAV audio");
    expectDemoToFail ({ VEMORA_DEMO_PATH, VEMORA_DEMO_PATH }, "Can't read WAV audio");

    const StandInApp app;
    expectDemoToFail ({ VEMORA_DEMO_PATH }, "Port 47811 is taken");
}

TEST (Demo, TellsDroppedFramesFromAlteredOnes)
{
    const Frames played { { 1 }, { 2 }, { 3 }, { 4 } };

    // Frames may go missing between packets but not inside one: without frame 2, the packets 1 and
    // 3, 4 pass, while a single packet 1, 3, 4 fails. A repeated frame 2 or an added 9 fails too.
    const std::pair<std::vector<Frames>, bool> cases[] = {
        { { played }, true },
        { { { { 1 } }, { { 3 }, { 4 } } }, true },
        { { { { 1 }, { 3 }, { 4 } } }, false },
        { { { { 1 }, { 2 } }, { { 2 } } }, false },
        { { { { 1 }, { 2, 9 } } }, false },
    };

    for (const auto& [packets, expected] : cases)
    {
        StandInApp::Recording recording;

        for (const auto& frames : packets)
        {
            recording.packets.push_back ({ frames.size(), {} });
            std::ranges::copy (frames, std::back_inserter (recording.frames));
        }

        EXPECT_EQ (isUnaltered (recording, played), expected) << testing::PrintToString (packets);
    }
}
