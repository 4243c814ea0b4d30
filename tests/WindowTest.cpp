// The built bundle's window on a real display, seen from the screen and clicked with the mouse.

#include "Pixels.h"
#include "Support.h"
#include "standin/Audio.h"
#include "standin/StandInHost.h"

namespace
{

// Each test gets a host of its own for the built bundle, and fails in SetUp if there is no
// display.
class WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (StandInHost::hasDisplay()) << "Run this through scripts/with-display";
        ASSERT_TRUE (host.initialise ({}));
    }

    juce::Image takeScreenshot() { return Pixels::takeScreenshot (host.openView().getScreenBounds()); }

    bool clickButton()
    {
        // The offset is counted from the view's top left corner: with the view at (100, 50), the
        // click lands on (456, 229). The view has to be open by then.
        const auto point = host.openView().getScreenPosition().translated (356, 179);
        const auto command = juce::String::formatted ("xdotool mousemove %d %d click 1", point.x, point.y);
        // True means that the command succeeded, not that the button reacted; callers wait for the
        // effect.
        return std::system (command.toRawUTF8()) == 0;
    }

    bool showsDot (juce::uint32 colour)
    {
        // Takes a new screenshot on each try, as the window repaints in its own time.
        return waitUntil ([&] { return Pixels::getDot (takeScreenshot()) == colour; });
    }

    StandInHost host { StandInHost::Source::bundle };
};

} // namespace

TEST_F (WindowTest, FollowsTheAppAndAClickPausesTheStream)
{
    host.showView();
    EXPECT_TRUE (host.openView().getLocalBounds() == juce::Rectangle (420, 236));
    EXPECT_FALSE (host.openView().isResizable());
    ASSERT_TRUE (showsDot (Pixels::red));

    StandInApp app;
    ASSERT_TRUE (showsDot (Pixels::amber));

    auto& link = host.connectTo (app, { .listening = true, .live = true, .room = "Studio" });
    ASSERT_TRUE (showsDot (Pixels::green));

    ASSERT_TRUE (clickButton());
    ASSERT_TRUE (waitUntil ([&] { return ! host.isSendOn() && ! Pixels::isButtonLit (takeScreenshot()); }));
    // Frames 0 to 999 are played to the end while paused. Had they been sent, the comparison with
    // frames 1000 to 1099 below would fail.
    host.play (makeSignal (0, 1000)).wait();

    ASSERT_TRUE (clickButton());
    ASSERT_TRUE (waitUntil ([&] { return host.isSendOn(); }));
    EXPECT_TRUE (receivesExactly (link, host.play (makeSignal (1000, 100)).get()));
}

TEST_F (WindowTest, OpeningAndClosingItDisturbsNoAudio)
{
    StandInApp app;
    auto& link = host.connectTo (app, { .listening = true, .live = true });

    // Each stretch has to arrive before the next is played, so that a busy machine can't bring on a trim.
    const auto streamUntilStopped = [&] (std::stop_token stop)
    {
        for (uint32_t frame = 0; ! stop.stop_requested(); frame += 1024)
        {
            const auto audio = makeSignal (frame, 1024);
            // A failed assertion leaves only this lambda: the stream ends and the failure is
            // recorded, but the loop below runs on.
            ASSERT_TRUE (toFrames (host.play (audio).get()) == toFrames (audio));
            ASSERT_TRUE (receivesExactly (link, audio));
        }
    };

    // Declared last, so that it is stopped and joined before the lambda, the link and the app it
    // uses go away, even if an assertion below returns early.
    const std::jthread streaming (streamUntilStopped);

    for (int i = 0; i < 20; ++i)
    {
        host.closeView();
        host.showView();
        ASSERT_TRUE (showsDot (Pixels::green));
    }
}
