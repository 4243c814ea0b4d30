#include "Support.h"

using namespace std::string_literals;

TEST (StandInApp, SaysPlainlyThatThePortIsTaken)
{
    const StandInApp first;

    try
    {
        const StandInApp second;
        FAIL() << "two apps listen on one port";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_TRUE (juce::String (error.what()).startsWith ("Port 47811 is taken")) << error.what();
    }
}

TEST (StandInApp, TellsAGarbledStreamFromOneCutShort)
{
    // After A comes a count of frames, low byte first, then eight bytes for each. The first ending
    // promises two frames and stops after four bytes, which is cut short, not garbled. An unknown
    // letter, a count of 0 and a count of 2049 (octal 10 is 8, and 8 * 256 + 1) are garbled.
    const std::pair<std::string, bool> cases[] = {
        { "A\2\0\0\0half"s, false },
        { "B\1\0\0\0"s, true },
        { "A\0\0\0\0"s, true },
        { "A\1\10\0\0"s, true },
    };

    for (const auto& [ending, isGarbled] : cases)
    {
        StandInApp app;
        const auto stream = "hello\nA\1\0\0\0\1\2\3\4\5\6\7\10"s + ending;

        juce::StreamingSocket client;
        ASSERT_TRUE (client.connect ("127.0.0.1", 47811));
        client.write (stream.data(), (int) stream.size());
        client.close();

        auto& link = app.waitForLink (0);
        ASSERT_TRUE (waitUntil ([&] { return ! link.isOpen(); }));
        EXPECT_EQ (link.isGarbled(), isGarbled);
        EXPECT_EQ (link.takeRecording().frames, (Frames { { 0x04030201, 0x08070605 } }));
    }
}
