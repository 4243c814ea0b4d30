/*
 * Runs a live BridgeSender against a StandInApp over real TCP and compares what arrives with what
 * was pushed. Each test starts with both in place: the sender connects by itself and says hello,
 * listenOnLink waits for that and switches listening on, and push then feeds the next stretch of
 * one continuous signal, whose position nextFrame carries. The sender acts in its own time, so the
 * tests wait for a room name, a frame count or a last frame as proof that it has. Both sides are
 * optional, so that a test can take either away and bring it back.
 */
#include "plugin/BridgeSender.h"

#include "Support.h"
#include "standin/Audio.h"

#include <csignal>
#include <malloc.h>
#include <sys/mman.h>

namespace
{

using Link = StandInApp::Link;

juce::String getValue (const Link& link, const char* key)
{
    return juce::JSON::parse (link.getHello())[key].toString();
}

size_t getHeapBytesInUse()
{
    const auto heap = mallinfo2();
    // Large blocks are mapped separately and counted in hblkhd, not in uordblks.
    return heap.uordblks + heap.hblkhd;
}

/** Samples on a protected page: the thread that reads them stays in the fault's handler until it is released. */
struct SilenceThatHoldsItsReader
{
    // The flags are static because a signal handler has no object to work on, so each new instance
    // must reset them.
    SilenceThatHoldsItsReader() { isHolding = isReleased = false; }

    ~SilenceThatHoldsItsReader()
    {
        std::signal (SIGSEGV, previousHandler);
        munmap (samples, numBytes);
    }

    void release()
    {
        // The order matters: once the handler returns, the same read runs again, and it would
        // fault again on a page still protected. Now it reads zeros.
        mprotect (samples, numBytes, PROT_READ);
        isReleased = true;
    }

    static void hold (int)
    {
        for (isHolding = true; ! isReleased;)
            std::this_thread::yield();
    }

    static constexpr size_t numBytes = 4096;
    static inline std::atomic<bool> isHolding, isReleased;
    float* const samples = (float*) mmap (nullptr, numBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const sighandler_t previousHandler = std::signal (SIGSEGV, hold);
};

class BridgeSenderTest : public testing::Test
{
protected:
    // No connection of a test may carry anything but audio packets after its hello. A test may
    // also end with no app.
    void TearDown() override
    {
        for (size_t i = 0; app && i < app->getNumLinks(); ++i)
            EXPECT_FALSE (app->getLink (i).isGarbled());
    }

    bool showsRoom (const juce::String& room)
    {
        return waitUntil ([&] { return sender->getStatus().room == room; });
    }

    /** Returns once the sender has acted on the status, which it shows by the room's new name. */
    void setListening (Link& link, bool shouldListen)
    {
        const auto room = juce::Uuid().toString();
        link.sendStatus ({ .listening = shouldListen, .room = room.toStdString() });
        EXPECT_TRUE (showsRoom (room));
    }

    /** Switches listening off and on in one write, so that the sender reads both in one pass. */
    void restartListening (Link& link)
    {
        const auto room = juce::Uuid().toString().toStdString();
        link.send (StandInApp::formatStatus ({}) + StandInApp::formatStatus ({ .listening = true, .room = room }));
        EXPECT_TRUE (showsRoom (room));
    }

    Link& listenOnLink (size_t index)
    {
        auto& link = app->waitForLink (index);
        setListening (link, true);
        return link;
    }

    /** Pushes the next stretch of the test signal, and returns it. */
    juce::AudioBuffer<float> push (int blockSize, int numBlocks = 1)
    {
        auto audio = makeSignal (nextFrame, blockSize * numBlocks);
        // Moves on by the full stretch, whatever arrives of it. push (500, 6) makes 3000 frames,
        // hands them over in six calls and adds 3000 here.
        nextFrame += (uint32_t) audio.getNumSamples();

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
            sender->pushAudio (audio.getReadPointer (0, start), audio.getReadPointer (1, start), blockSize);

        return audio;
    }

    /** Starts an audio thread that keeps the sender writing. */
    std::jthread pushWithoutPause()
    {
        // Destroying the jthread requests the stop and joins. Until then nextFrame belongs to this
        // thread, and the test itself must not push.
        const auto pushUntilStopped = [this] (std::stop_token stop)
        {
            while (! stop.stop_requested())
                push (256);
        };

        return std::jthread (pushUntilStopped);
    }

    /** Returns what arrives of the next blocks, of which the trim always spares the last frame. */
    Frames pushAndReceive (Link& link, int blockSize, int numBlocks)
    {
        const auto lastFrame = toFrames (push (blockSize, numBlocks)).back();
        Frames frames;

        const auto hasLastFrame = [&]
        {
            std::ranges::copy (link.takeRecording().frames, std::back_inserter (frames));
            return ! frames.empty() && frames.back() == lastFrame;
        };

        EXPECT_TRUE (waitUntil (hasLastFrame));
        return frames;
    }

    /** JUCE logs when it gives up on a thread and kills it; short of that, the stop was the sender's own. */
    void expectStopWithoutForce()
    {
        testing::internal::CaptureStderr();
        sender.reset();
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    }

    // Declared before the sender, so that the port is open when the sender starts and the sender
    // is gone before the app closes.
    std::optional<StandInApp> app { std::in_place };
    std::optional<BridgeSender> sender { std::in_place };
    uint32_t nextFrame = 1;
};

} // namespace

//==============================================================================
TEST_F (BridgeSenderTest, SaysHelloBeforeTheHostHasSaidAnything)
{
    const auto& link = app->waitForLink (0);
    const juce::Uuid id (getValue (link, "id"));

    // In xxxxxxxx-xxxx-4xxx, index 14 is the version digit, and version 4 means random.
    EXPECT_EQ (id.toDashedString()[14], '4') << "the id is a random UUID";
    EXPECT_EQ (link.getHello(),
               R"({"t": "hello", "v": 1, "id": ")" + id.toDashedString().toStdString()
                   + R"(", "name": "Vemora Bridge", "host": "DAW", "track": "", "sr": 48000.0, "ch": 2})" + "\n");

    ASSERT_TRUE (waitUntil ([&] { return sender->getStatus().connected; }));

    const auto status = sender->getStatus();
    EXPECT_FALSE (status.listening || status.live || status.room.isNotEmpty());
    EXPECT_EQ (status.sampleRate, 0.0);
}

TEST_F (BridgeSenderTest, InstancesHaveTheirOwnIdsAndLinks)
{
    auto& first = listenOnLink (0);
    const BridgeSender other;

    EXPECT_NE (getValue (app->waitForLink (1), "id"), getValue (first, "id"));
    EXPECT_TRUE (receivesExactly (first, push (100)));
    EXPECT_FALSE (other.getStatus().listening);
}

TEST_F (BridgeSenderTest, ReconnectsWithTheNewRateOrNameAndOnlyThen)
{
    auto& first = listenOnLink (0);

    sender->setSampleRate (44100.0);
    EXPECT_EQ (getValue (app->waitForLink (1), "sr"), "44100.0");
    // Listening isn't carried over: the new connection starts without it until the app sends a
    // status there.
    EXPECT_FALSE (sender->getStatus().listening);
    EXPECT_TRUE (waitUntil ([&] { return ! first.isOpen(); }));

    sender->setTrackName ("Bass");
    auto& last = listenOnLink (2);
    EXPECT_EQ (getValue (last, "track"), "Bass");
    EXPECT_EQ (getValue (last, "id"), getValue (first, "id"));

    // The same values again. If they caused a reconnect, the frames below wouldn't all reach this
    // link and the count would exceed 3.
    sender->setSampleRate (44100.0);
    sender->setTrackName ("Bass");

    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE (receivesExactly (last, push (100)));

    EXPECT_EQ (app->getNumLinks(), 3u);
}

TEST_F (BridgeSenderTest, AnnouncesAChangeMadeWhileTheHelloIsBeingBuilt)
{
    app->waitForLink (0);

    for (int round = 0; round < 3; ++round)
    {
        // Escaping a name this long takes the sender many milliseconds, which the new rate lands in.
        const auto numLinks = app->getNumLinks();
        sender->setTrackName (repeat ("\x01", 20000) + std::to_string (round));
        ASSERT_TRUE (waitUntil ([&] { return app->getNumLinks() > numLinks; }));

        sender->setSampleRate (50000.0 + round);
        ASSERT_TRUE (waitUntil ([&] { return app->findLink ("\"sr\": " + std::to_string (50000 + round)); }));
    }
}

//==============================================================================
TEST_F (BridgeSenderTest, FramesArriveBitForBitRoundAndRoundTheQueue)
{
    auto& link = listenOnLink (0);

    // One round moves 1773 frames, and the rounds go on until the signal is three times as long as
    // the queue. Each block stays below the limit of 1440 frames.
    while (nextFrame < 3 * Backlog::queueCapacityFrames)
        for (const auto blockSize : { 1, 1439, 333 })
            ASSERT_TRUE (receivesExactly (link, push (blockSize))) << nextFrame;
}

TEST_F (BridgeSenderTest, SendsNothingUnlessTheAppListens)
{
    auto& link = app->waitForLink (0);

    for (int round = 0; round < 2; ++round)
    {
        // Neither this block, pushed before listening starts, nor the next, pushed while it is
        // off, may show up in the exact comparison below.
        push (100);
        setListening (link, false);
        push (100);
        setListening (link, true);
        EXPECT_TRUE (receivesExactly (link, push (100)));
        setListening (link, false);
    }
}

TEST_F (BridgeSenderTest, ARepeatedStatusCostsNoFrames)
{
    auto& link = listenOnLink (0);

    for (int i = 0; i < 50; ++i)
    {
        link.sendStatus ({ .listening = true });
        ASSERT_TRUE (receivesExactly (link, push (100)));
    }
}

TEST_F (BridgeSenderTest, LongHostBlocksArriveWhole)
{
    auto& link = listenOnLink (0);

    for (const auto blockSize : { 1441, 2048, 4096, 8192 })
        ASSERT_TRUE (receivesExactly (link, push (blockSize))) << blockSize;
}

TEST_F (BridgeSenderTest, TrimsABacklogToItsNewestFrames)
{
    auto& link = listenOnLink (0);

    // What a long block earns ends when the app stops listening.
    ASSERT_TRUE (receivesExactly (link, push (4096)));
    restartListening (link);

    // The sender may wake between two of the blocks, so this can take more than one go.
    Frames frames;
    // Six blocks make 3000 frames, past the limit of 1440, so a trim keeps a third of the limit,
    // 480. Any other size means that the sender woke early, and the next go pushes new blocks.
    ASSERT_TRUE (waitUntil ([&] { return (frames = pushAndReceive (link, 500, 6)).size() == 480; }));
    EXPECT_EQ (frames, toFrames (makeSignal (nextFrame - 480, 480)));
}

TEST_F (BridgeSenderTest, AFullQueueDropsTheEndOfTheBlock)
{
    auto& link = listenOnLink (0);
    const auto start = makeSignal (nextFrame, 2048);
    push (70000);

    // All that was queued is more than a socket is sure to take, so only the start is sure to arrive.
    ASSERT_TRUE (waitUntil ([&] { return link.getNumFrames() >= 65535 || ! link.isOpen(); }));
    auto frames = link.takeRecording().frames;
    EXPECT_TRUE (areInOrder (frames));
    EXPECT_LE (frames.size(), 65535u);

    // If fewer frames had arrived, this would add zeros and the comparison would fail.
    frames.resize (2048);
    EXPECT_EQ (frames, toFrames (start));
}

TEST_F (BridgeSenderTest, ARestartOfListeningDropsWhatWaits)
{
    auto& link = listenOnLink (0);

    // The sender may wake and send the first block before the restart, so this can take more than one go.
    const auto dropsTheFirstBlock = [&]
    {
        push (100);
        restartListening (link);
        // 10 frames mean that the 100 were dropped; 110 mean that they had been sent before the
        // restart.
        return pushAndReceive (link, 10, 1).size() == 10;
    };

    EXPECT_TRUE (waitUntil (dropsTheFirstBlock));
}

TEST_F (BridgeSenderTest, ARestartOfListeningDuringAPushSendsNothingStale)
{
    auto& link = listenOnLink (0);
    // Puts a signal through the queue first, so that old frames sent in place of the new ones
    // would differ from silence.
    ASSERT_TRUE (receivesExactly (link, push (1000)));

    // Declared before the thread, so that the thread is joined before the page is unmapped.
    SilenceThatHoldsItsReader silence;
    const std::jthread audioThread ([&] { sender->pushAudio (silence.samples, silence.samples, 100); });
    // Doesn't return on failure: the release below must run, or joining the held thread would
    // never end.
    EXPECT_TRUE (waitUntil ([&] { return silence.isHolding.load(); }));

    restartListening (link);
    silence.release();

    ASSERT_TRUE (waitUntil ([&] { return link.getNumFrames() >= 100; }));
    EXPECT_EQ (link.takeRecording().frames, Frames (100));
}

//==============================================================================
TEST_F (BridgeSenderTest, HandlesLinesInOrderHoweverTheyAreCut)
{
    auto& link = listenOnLink (0);
    const auto second = StandInApp::formatStatus ({ .live = true, .room = "second" });

    // Cuts the line at each place inside it, the last just before its line end. The first part
    // must change nothing until the rest has come, so "first" stays visible.
    for (size_t cut = 1; cut < second.size(); ++cut)
    {
        link.send ("junk\n\n" + StandInApp::formatStatus ({ .live = true, .room = "early" })
                   + StandInApp::formatStatus ({ .listening = true, .room = "first" }) + second.substr (0, cut));
        ASSERT_TRUE (showsRoom ("first"));
        EXPECT_TRUE (sender->getStatus().listening && ! sender->getStatus().live);

        link.send (second.substr (cut));
        ASSERT_TRUE (showsRoom ("second"));
        EXPECT_TRUE (sender->getStatus().live && ! sender->getStatus().listening);
    }
}

TEST_F (BridgeSenderTest, DropsAnOverlongLineThroughItsEndAndGoesOn)
{
    auto& link = listenOnLink (0);
    const std::string stop = R"({"t": "status", "room": "overlong"})";
    // With its line end this status has 65537 bytes, and 65536 without, the longest that is still
    // read.
    const auto longestRoom = repeat ("r", 65536 + 1 - StandInApp::formatStatus ({ .listening = true }).size());

    link.sendStatus ({ .listening = true, .room = longestRoom });
    ASSERT_TRUE (showsRoom (longestRoom));

    // Whichever piece of it were taken for a line, the stream would stop.
    link.send (stop + repeat (" ", 200000) + stop + "\n");

    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (receivesExactly (link, push (100)));

    setListening (link, false);
    EXPECT_EQ (app->getNumLinks(), 1u);
}

TEST_F (BridgeSenderTest, HoardsNeitherAnEndlessLineNorTheKeysItHasSeen)
{
    auto& link = listenOnLink (0);
    // 2 MiB without a line end, against an allowed heap growth of 1 MiB below: a sender that kept
    // the line would exceed it.
    const auto lines = repeat ("x", 2 << 20) + "\n" + R"({"t": "status", "room": "done", "some key": 1})" + "\n";
    const auto heapBefore = getHeapBytesInUse();
    auto heapPeak = heapBefore;

    const auto isDone = [&]
    {
        heapPeak = std::max (heapPeak, getHeapBytesInUse());
        return sender->getStatus().room == "done";
    };

    link.send (lines);
    ASSERT_TRUE (waitUntil (isDone));
    EXPECT_LT (heapPeak - heapBefore, 1u << 20);

    // Once frames flow again, the sender is through with those lines.
    setListening (link, true);
    ASSERT_TRUE (receivesExactly (link, push (100)));

    // A pool that lacks a string adopts the very copy that it is handed.
    const juce::String key ("some key");
    EXPECT_TRUE (juce::StringPool::getGlobalPool().getPooledString (key).getCharPointer() == key.getCharPointer());
}

TEST_F (BridgeSenderTest, StreamsAndStopsDuringAFlood)
{
    size_t linkIndex = 0;

    for (const auto& bytes : { repeat ("x", 1 << 20), repeat ("\n", 1 << 20), repeat ("{x}\n", 1 << 18) })
    {
        auto& link = listenOnLink (linkIndex++);
        // Starts after listenOnLink, whose status could otherwise land in the middle of the flood.
        // It ends when the sender closes the connection, so the sender must stop before this
        // thread is joined at the end of the round.
        const auto flood = link.flood (bytes);

        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE (receivesExactly (link, push (100)));

        expectStopWithoutForce();
        sender.emplace();
    }
}

//==============================================================================
TEST_F (BridgeSenderTest, FindsTheAppAgainAfterItWasAway)
{
    // The half line at the end must be forgotten with the connection, or it would spoil the first
    // status of the next one.
    app->waitForLink (0).send (StandInApp::formatStatus ({ true, true, "Studio" }) + R"({"t": "sta)");
    ASSERT_TRUE (showsRoom ("Studio"));

    app.reset();
    ASSERT_TRUE (waitUntil ([&] { return ! sender->getStatus().live; }));
    EXPECT_FALSE (sender->getStatus().connected || sender->getStatus().listening);
    EXPECT_EQ (sender->getStatus().room, "Studio");

    push (100);
    app.emplace();
    auto& link = listenOnLink (0);
    EXPECT_TRUE (receivesExactly (link, push (100)));
}

TEST_F (BridgeSenderTest, LeavesAStalledAppAndConnectsAgain)
{
    auto& stalled = listenOnLink (0);
    stalled.setStalled (true);
    // Each poll pushes another block, until the socket can take no more and the sender gives up on
    // the link.
    ASSERT_TRUE (waitUntil ([&] { return push (8192), app->getNumLinks() > 1; }));

    auto& link = listenOnLink (1);
    EXPECT_TRUE (receivesExactly (link, push (100)));

    stalled.setStalled (false);
    ASSERT_TRUE (waitUntil ([&] { return ! stalled.isOpen(); }));
    EXPECT_TRUE (areInOrder (stalled.takeRecording().frames));
}

TEST_F (BridgeSenderTest, OutlivesAnAppKilledInMidStream)
{
    constexpr size_t numKills = 30;

    for (size_t i = 0; i < numKills; ++i)
    {
        auto& link = listenOnLink (i);
        // Keeps the sender writing while the link dies, and is joined at the end of the round,
        // before the test itself pushes again.
        const auto audioThread = pushWithoutPause();
        ASSERT_TRUE (waitUntil ([&] { return link.getNumFrames() > 0; }));
        link.kill();
    }

    auto& link = listenOnLink (numKills);
    EXPECT_TRUE (receivesExactly (link, push (100)));

    // A write to a dead connection raises SIGPIPE, which ends the process by default. The sender
    // has to survive without changing that setting, because it belongs to the whole process.
    struct sigaction action = {};
    sigaction (SIGPIPE, nullptr, &action);
    EXPECT_EQ (action.sa_handler, SIG_DFL);
}

TEST_F (BridgeSenderTest, StopsByItselfWhetherTheAppIsSilentStalledOrAway)
{
    auto& silent = app->waitForLink (0);
    expectStopWithoutForce();
    EXPECT_TRUE (waitUntil ([&] { return ! silent.isOpen(); }));

    sender.emplace();
    listenOnLink (1).setStalled (true);
    // A million frames are 8 MB on the wire, while the link reads nothing.
    const auto endFrame = nextFrame + 1'000'000;
    ASSERT_TRUE (waitUntil ([&] { return push (8192), nextFrame > endFrame; }));
    expectStopWithoutForce();

    // Now nothing listens on the port, so the sender is stopped while it has no app to talk to.
    app.reset();
    sender.emplace();
    expectStopWithoutForce();
}
