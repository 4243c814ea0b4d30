#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

/** The bytes that pass between a plug-in instance and the app.

    The plug-in opens each connection with a hello and then writes only audio packets.
    The app writes only lines of JSON.
*/
namespace BridgeProtocol
{

constexpr auto pluginName = "Vemora Bridge";

constexpr auto appAddress = "127.0.0.1";
constexpr int appPort = 47811;

constexpr char lineEnd = '\n';
constexpr size_t maxLineBytes = 64 * 1024;

constexpr int numChannels = 2;
constexpr int maxFramesPerPacket = 2048;
constexpr size_t packetHeaderBytes = 5;
constexpr size_t maxPacketBytes = packetHeaderBytes + maxFramesPerPacket * numChannels * sizeof (float);

struct Hello
{
    juce::String instanceId, hostName, trackName;
    double sampleRate = 0.0;
};

struct StatusMessage
{
    bool listening = false;
    bool live = false;
    juce::String room;
};

/** Returns the hello's line, with its line end. */
juce::String formatHello (const Hello&);

/** Reads a line from the app, without its line end. Any bytes are safe to pass.
    Returns nothing unless the line is a status message of at most maxLineBytes.
*/
std::optional<StatusMessage> parseStatus (std::string_view line);

/** Replaces the packet with one that holds both runs of interleaved frames, 1 to maxFramesPerPacket in all.
    Doesn't allocate if the packet has a capacity of maxPacketBytes.
*/
void buildPacket (std::vector<std::byte>& packet, std::span<const float> firstRun, std::span<const float> secondRun);

} // namespace BridgeProtocol
