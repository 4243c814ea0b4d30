#include "plugin/StatusText.h"

#include "Support.h"

TEST (StatusText, TellsTheFourStatesApart)
{
    using enum StatusText::Light;

    const std::pair<BridgeSender::Status, StatusText> cases[] = {
        { { false, true, true, "Studio", 48000.0 },
          { red, "The Vemora Bridge app isn't running",
            "Open Vemora Bridge from your Applications folder. This connects by itself." } },
        { { true, false, false, "Studio", 48000.0 },
          { amber, "Ready", "In your session, open Music Devices and choose Vemora Bridge." } },
        { { true, true, false, "Studio", 48000.0 },
          { amber, "Connected to your session", "Waiting for the session to go live." } },
        { { true, true, true, "Studio", 44100.0 },
          { green, "Live in \"Studio\"", "44.1 kHz stereo, uncompressed to your session" } },
        { { true, false, true, "", 0.0 }, { green, "Live in \"\"", "0.0 kHz stereo, uncompressed to your session" } },
        { { true, true, true, L"a\r\nb\x1c\x85\u2029c", 88200.0 },
          { green, "Live in \"a  b   c\"", "88.2 kHz stereo, uncompressed to your session" } },
        { { true, true, true, repeat ("é", 30000), 96000.0 },
          { green, "Live in \"" + repeat ("é", 256) + "\"", "96.0 kHz stereo, uncompressed to your session" } },
    };

    for (const auto& [status, expected] : cases)
    {
        const auto text = StatusText::describe (status);
        EXPECT_EQ (text.light, expected.light) << expected.headline;
        EXPECT_EQ (text.headline, expected.headline);
        EXPECT_EQ (text.detail, expected.detail);
    }
}
