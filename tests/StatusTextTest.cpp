/*
 * Checks the light, headline and detail that StatusText::describe derives from a sender's status,
 * and how it cleans up the room's name for the headline. Expected texts write a bar wherever word
 * joiners belong, and withJoiners turns each bar into three of them.
 */
#include "plugin/StatusText.h"

#include "Support.h"

namespace
{

/** Returns the text with word joiners for each bar. */
juce::String withJoiners (const std::string& text)
{
    return juce::String (text).replace ("|", juce::String (L"\u2060\u2060\u2060"));
}

} // namespace

TEST (StatusText, TellsTheFourStatesApart)
{
    using enum StatusText::Light;

    // The first flag outranks the rest: without it the light is red even if the others are set.
    // The third makes it green even if the second is unset. Each control character or separator
    // becomes one space, so \r\n gives two. Of 30000 letters, 256 are shown.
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
          { green, withJoiners ("Live in \"|" + repeat ("é|", 256) + "\""),
            "96.0 kHz stereo, uncompressed to your session" } },
    };

    for (const auto& [status, expected] : cases)
    {
        const auto text = StatusText::describe (status);
        EXPECT_EQ (text.light, expected.light) << expected.headline;
        EXPECT_EQ (text.headline, expected.headline);
        EXPECT_EQ (text.detail, expected.detail);
    }
}

TEST (StatusText, PutsWordJoinersWhereTheyDoNotSpoilTheName)
{
    // ASCII letters get no joiners, and neighbouring characters share one group of them. Combining
    // marks, flag pairs and emoji sequences stay whole, as do the Hebrew and Arabic words. The
    // skin tone, the zero-width space and the object replacement character are dropped.
    const std::pair<std::string, std::string> cases[] = {
        { "Take 2 (b-side)", "Take 2 (b-side)" },
        { "東京 1", "|東|京| 1" },
        { "e\u0301e \u0301", "e\u0301|e |\u0301|" },
        { "שלוםمرحبا", "|שלום|مرحبا|" },
        { "क्\u200dष।कক", "|क्\u200dष|।|क|ক|" },
        { "น้ำ๚ำ", "|น้ำ|๚|ำ|" },
        { "🇩🇪🇯🇵🇷\u200d🇲🇳", "|🇩🇪|🇯🇵|🇷|\u200d|🇲🇳|" },
        { "🏴\U000e0067\U000e007f🎸", "|🏴\U000e0067\U000e007f|🎸|" },
        { "👩🏽\u200d🎤❤\ufe0f\u200d🔥\u200d東", "|👩\u200d🎤|❤\ufe0f\u200d🔥\u200d|東|" },
        { "❤\ufe0f\ufe0f\u200d🔥", "|❤\ufe0f|\ufe0f|\u200d|🔥|" },
        { "a\u200b\ufffcb", "ab" },
    };

    for (const auto& [room, shown] : cases)
        EXPECT_EQ (StatusText::describe ({ true, true, true, room, 48000.0 }).headline,
                   withJoiners ("Live in \"" + shown + "\""));
}
