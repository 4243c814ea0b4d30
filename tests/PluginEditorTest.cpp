#include "plugin/PluginEditor.h"

#include "Pixels.h"
#include "Support.h"
#include "standin/StandInHost.h"

namespace
{

class PluginEditorTest : public testing::Test
{
protected:
    // Relies on the button being the view's first child.
    juce::Button& getButton() { return dynamic_cast<juce::Button&> (*host.openView().getChildComponent (0)); }

    juce::Image paint() { return host.openView().createComponentSnapshot (host.openView().getLocalBounds()); }

    /** Ticks the editor by hand. Only a C-style cast reaches a private base. */
    void tick() { ((juce::Timer&) dynamic_cast<VemoraBridgeEditor&> (host.openView())).timerCallback(); }

    bool showsDot (juce::uint32 colour)
    {
        // Paints anew on each try, so that a change which arrives while waiting is seen.
        return waitUntil ([&] { return Pixels::getDot (paint()) == colour; });
    }

    bool showsSwitch (bool isOn)
    {
        // The text and the lit pixel must agree. The pixel at 314, 170 lies 6 to the right of and
        // 6 below the button's corner at 308, 164.
        return getButton().getButtonText() == (isOn ? "Sending" : "Paused") && Pixels::isButtonLit (paint()) == isOn;
    }

    // Optional, so that a test can destroy the app while the host and its view live on.
    std::optional<StandInApp> app { std::in_place };
    StandInHost host { StandInHost::Source::processor };
    // Refers to the host's plug-in, so it must be declared after the host.
    VemoraBridgeProcessor& processor = dynamic_cast<VemoraBridgeProcessor&> (host.getPlugin());
};

bool areAlikeWithin (juce::Rectangle<int> area, const juce::Image& a, const juce::Image& b)
{
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

} // namespace

TEST_F (PluginEditorTest, HasAFixedSizeAndItsShapesInPlace)
{
    EXPECT_TRUE (host.openView().getLocalBounds() == juce::Rectangle (420, 236));
    EXPECT_FALSE (host.openView().isResizable());
    EXPECT_TRUE (getButton().getBounds() == juce::Rectangle (308, 164, 96, 30));

    const struct
    {
        const char* shape;
        int x, y;
        juce::uint32 colour;
    } probes[] = {
        { "top of the background", 419, 0, 0xff1c120e },
        { "bottom of the background", 419, 235, 0xff0c0807 },
        { "glow", 0, 0, 0xff452816 },
        { "shackle", 37, 19, 0xffffb547 },
        { "note head", 34, 41, 0xffffffff },
        { "note stem", 38, 33, 0xffffffff },
        { "card", 398, 118, 0xff261f1d },
        { "meter track", 290, 178, 0xff262220 },
    };

    const auto window = paint();

    // Compares alpha, red, green and blue one by one, each to within 2, so that slight differences
    // in blending don't matter. The shift comes before the mask: 0xff1c120e gives 0x0e, 0x12, 0x1c
    // and 0xff.
    for (const auto& [shape, x, y, colour] : probes)
        for (const auto shift : { 0, 8, 16, 24 })
            EXPECT_NEAR (window.getPixelAt (x, y).getARGB() >> shift & 0xff, colour >> shift & 0xff, 2) << shape;
}

TEST_F (PluginEditorTest, TheCardFollowsTheAppThroughItsFourStates)
{
    auto& link = app->waitForLink (0);
    ASSERT_TRUE (waitUntil ([&] { return processor.sender.getStatus().connected; }));
    // The view is first opened here, after the connection is made, yet it starts out red until a
    // tick reads the status.
    EXPECT_EQ (Pixels::getDot (paint()), Pixels::red) << "before the first tick";

    ASSERT_TRUE (showsDot (Pixels::amber));
    const auto ready = paint();

    link.sendStatus ({ .listening = true });
    // Ready and listening share the amber dot, so only the card's text can tell them apart.
    EXPECT_TRUE (waitUntil ([&] { return ! areAlikeWithin ({ 50, 78, 338, 22 }, ready, paint()); }));
    EXPECT_TRUE (showsDot (Pixels::amber));

    link.sendStatus ({ .live = true });
    EXPECT_TRUE (showsDot (Pixels::green));

    // Destroying the app ends the connection, which must turn the dot red again.
    app.reset();
    EXPECT_TRUE (showsDot (Pixels::red));
}

TEST_F (PluginEditorTest, TheButtonAndTheSwitchFollowEachOther)
{
    EXPECT_TRUE (showsSwitch (true));

    for (const auto isOn : { false, true })
    {
        getButton().triggerClick();
        // triggerClick only posts a message, so the click takes effect while waiting.
        EXPECT_TRUE (waitUntil ([&] { return showsSwitch (isOn); }));
        EXPECT_EQ (host.isSendOn(), isOn);
    }

    const auto sendingState = host.save();
    // Changes the switch from a thread other than the message thread, and joins it so that only
    // the view's update is left to wait for.
    std::thread ([&] { host.setSend (false); }).join();
    EXPECT_TRUE (waitUntil ([&] { return showsSwitch (false); }));

    host.closeView();
    // Opens a new view, which must show the pause from its first paint, without a wait.
    EXPECT_TRUE (showsSwitch (false));

    host.restore (sendingState);
    EXPECT_TRUE (showsSwitch (true));
}

TEST_F (PluginEditorTest, TheMeterRisesAtOnceAndFallsEvenFromInfinity)
{
    // The fill is 240 pixels for 60 dB, so 0.01 gives 80. Silence after 0.1 leaves 0.085, or -21.4
    // dB, which gives 154. Infinity counts as 1.0 and fills all 240, and the next silent tick
    // takes it to 234.
    const std::pair<float, int> ticks[] = {
        { 0.01f, 80 }, { 0.1f, 160 }, { 0.0f, 154 }, { 0.5f, 216 }, { infinity, 240 }, { 0.0f, 234 },
    };

    processor.peakLevel = 1.0f;
    EXPECT_EQ (Pixels::measureMeter (paint()), 0) << "before the first tick";

    for (const auto& [peak, length] : ticks)
    {
        processor.peakLevel = peak;
        tick();
        EXPECT_NEAR (Pixels::measureMeter (paint()), length, 1) << peak;
    }

    // Each silent tick takes off about 5.65 pixels, so 42 of them are just enough to empty the
    // remaining 234.
    for (int i = 0; i < 42; ++i)
        tick();

    EXPECT_EQ (Pixels::measureMeter (paint()), 0);
}

TEST_F (PluginEditorTest, AnyRoomNameChangesNothingButTheHeadline)
{
    // Raw strings keep their backslashes, so their escapes go into the status as text. The fourth
    // name isn't valid UTF-8. Neighbouring entries must come out as different names, or the wait
    // for a new room below would time out.
    const std::string rooms[] = {
        "Café Ελλάδα 東京 🎸",
        "שלום مرحبا abc \\u202e",
        R"(one\ntwo\r\n\t\u0001\u2028\ufeff\uffff)",
        "\xff\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xf0",
        R"(\u0301\u0301\n\n)",
        R"(\u001c)",
        repeat ("W", 65000),
        repeat ("aש東 ", 9000),

        // Left as they are, these let a line break inside a cluster of glyphs.
        "\U0001f3fc\U0001f3fb\U0001f3fdx\U0001f3fc\U0001f3fc\U0001f3fc",
        "\U0001f3fd\U0001f3fda",
        "\U0001f1f7\u200d\U0001f1f2\U0001f1f3(",
        "\u200b\u0327\u1140",
        "\u11bd\u1b44\u1b13\u113f",
        "\u202e\u1190\u111a\u0645",
        "\ufffc\u200d😀\ufe0f\ufe0f\u200d😀\u200d東",
        "😀\ufe0f\ufe0f\u200d😀\u200d😀\ufe0f\ufe0f\u200d😀\u200d東",
    };

    auto& link = app->waitForLink (0);
    link.sendStatus ({ .live = true });
    ASSERT_TRUE (showsDot (Pixels::green));
    const auto unnamed = paint();

    // Everything but the headline's rectangle, cut into the rectangles that remain around it.
    juce::RectangleList<int> elsewhere (unnamed.getBounds());
    elsewhere.subtract ({ 48, 76, 342, 26 });

    for (const auto& room : rooms)
    {
        const auto previousRoom = processor.sender.getStatus().room;
        link.sendStatus ({ .live = true, .room = room });
        ASSERT_TRUE (waitUntil ([&] { return processor.sender.getStatus().room != previousRoom; }));

        tick();
        const auto named = paint();
        // The headline itself must have changed, or the comparison of the rest would prove
        // nothing.
        EXPECT_FALSE (areAlikeWithin (named.getBounds(), unnamed, named));

        for (const auto& area : elsewhere)
            EXPECT_TRUE (areAlikeWithin (area, unnamed, named)) << room.substr (0, 40);
    }
}
