#include "StatusText.h"

namespace
{

// Far more than the card can show. Laying out all of a huge name would freeze the host's windows for seconds.
constexpr int maxRoomCharacters = 256;

} // namespace

StatusText StatusText::describe (const BridgeSender::Status& status)
{
    if (! status.connected)
        return { Light::red, "The Vemora Bridge app isn't running",
                 "Open Vemora Bridge from your Applications folder. This connects by itself." };

    if (status.live)
        return { Light::green, "Live in \"" + status.room.substring (0, maxRoomCharacters) + "\"",
                 juce::String (status.sampleRate / 1000.0, 1) + " kHz stereo, uncompressed to your session" };

    if (status.listening)
        return { Light::amber, "Connected to your session", "Waiting for the session to go live." };

    return { Light::amber, "Ready", "In your session, open Music Devices and choose Vemora Bridge." };
}
