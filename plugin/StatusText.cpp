#include "StatusText.h"

namespace
{

/** The room's name comes from outside, and JUCE's text layout can't take just anything. */
juce::String toShortLine (const juce::String& room)
{
    // Far more than the card can show. Laying out all of a huge name would freeze the host's windows for seconds.
    constexpr int maxCharacters = 256;

    // Some runs of these make the layout read past the end of a buffer.
    const juce::String lineBreaks (L"\n\v\f\r\x1c\x1d\x1e\x85\u2028\u2029");

    return room.substring (0, maxCharacters)
        .replaceCharacters (lineBreaks, juce::String::repeatedString (" ", lineBreaks.length()));
}

} // namespace

StatusText StatusText::describe (const BridgeSender::Status& status)
{
    if (! status.connected)
        return { Light::red, "The Vemora Bridge app isn't running",
                 "Open Vemora Bridge from your Applications folder. This connects by itself." };

    if (status.live)
        return { Light::green, "Live in \"" + toShortLine (status.room) + "\"",
                 juce::String (status.sampleRate / 1000.0, 1) + " kHz stereo, uncompressed to your session" };

    if (status.listening)
        return { Light::amber, "Connected to your session", "Waiting for the session to go live." };

    return { Light::amber, "Ready", "In your session, open Music Devices and choose Vemora Bridge." };
}
