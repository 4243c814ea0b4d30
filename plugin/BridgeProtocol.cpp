/*
 * Converts between the plug-in's values and the bytes on the connection. A line from the app has
 * its UTF-8 repaired and its nesting checked before JUCE parses it; a line that fails on the way
 * ends up as no status. In the other direction, the hello becomes one line of JSON, and audio
 * becomes a header followed by raw floats. No state is kept between calls.
 */
#include "BridgeProtocol.h"

#include "Utf8.h"

#include <bit>

namespace
{

constexpr int protocolVersion = 1;
constexpr double rateBeforePreparationHz = 48000.0;
constexpr std::byte audioPacketType { 0x41 };
constexpr int maxNestingDepth = 64;

using TextCursor = juce::String::CharPointerType;

/** Moves past the quote that closes a string, or to the end of the text. */
void skipString (TextCursor& text, juce::juce_wchar quote)
{
    while (text.isNotEmpty())
    {
        const auto character = text.getAndAdvance();

        if (character == quote)
            return;

        // Steps over the escaped character, so that an escaped quote doesn't close the string.
        if (character == '\\' && text.isNotEmpty())
            ++text;
    }
}

/** True if the text starts with a closed object that is shallow enough for JUCE's recursive parser. */
bool startsWithShallowObject (TextCursor text)
{
    text.incrementToEndOfWhitespace();

    if (*text != '{')
        return false;

    // {"a":[1]} takes the depth through 1, 2, 1 and 0, which returns true. A 65th open bracket
    // ends the loop, and so does text that runs out early. Kinds of bracket aren't matched, and
    // text after the object isn't examined.
    for (int depth = 0; text.isNotEmpty() && depth <= maxNestingDepth;)
    {
        const auto character = text.getAndAdvance();

        // JUCE takes whatever follows a minus for a digit, even a quote or a bracket that we would count.
        if (character == '-' && ! text.findEndOfWhitespace().isDigit())
            return false;

        if (character == '"' || character == '\'')
            skipString (text, character);
        else if (character == '{' || character == '[')
            ++depth;
        else if ((character == '}' || character == ']') && --depth == 0)
            return true;
    }

    return false;
}

juce::var parseObject (std::string_view line)
{
    const auto text = juce::String::fromUTF8 (Utf8::repair (line).c_str());
    return startsWithShallowObject (text.getCharPointer()) ? juce::JSON::parse (text) : juce::var();
}

template <typename Number>
void append (std::vector<std::byte>& packet, std::span<const Number> numbers)
{
    static_assert (std::endian::native == std::endian::little, "Numbers go on the wire as they lie in memory");

    const auto bytes = std::as_bytes (numbers);
    packet.insert (packet.end(), bytes.begin(), bytes.end());
}

} // namespace

juce::String BridgeProtocol::formatHello (const Hello& hello)
{
    const juce::DynamicObject::Ptr object = new juce::DynamicObject();
    object->setProperty ("t", "hello");
    object->setProperty ("v", protocolVersion);
    object->setProperty ("id", hello.instanceId);
    object->setProperty ("name", pluginName);
    object->setProperty ("host", hello.hostName);
    object->setProperty ("track", hello.trackName);
    // The rate is 0 until the host gives one. The first real rate then counts as a change, even if
    // it is 48000, and brings a new hello.
    object->setProperty ("sr", hello.sampleRate > 0.0 ? hello.sampleRate : rateBeforePreparationHz);
    object->setProperty ("ch", numChannels);

    constexpr auto allOnOneLine = true;
    return juce::JSON::toString (object.get(), allOnOneLine) + lineEnd;
}

std::optional<BridgeProtocol::StatusMessage> BridgeProtocol::parseStatus (std::string_view line)
{
    if (line.size() > maxLineBytes)
        return {};

    const auto message = parseObject (line);

    // A void result from parseObject also ends here, since its "t" reads as an empty string.
    if (message["t"].toString() != "status")
        return {};

    // A missing flag reads as false, and a missing room as an empty string.
    return StatusMessage { message["listening"], message["live"], message["room"].toString() };
}

void BridgeProtocol::buildPacket (std::vector<std::byte>& packet, std::span<const float> firstRun,
                                  std::span<const float> secondRun)
{
    // The spans count floats, not frames: runs of 3000 and 200 floats make 1600 frames.
    const auto numFrames = (uint32_t) ((firstRun.size() + secondRun.size()) / numChannels);

    // Replaces the old contents but keeps the capacity, so a reserved packet isn't reallocated.
    packet.assign (1, audioPacketType);
    append (packet, std::span (&numFrames, 1));
    append (packet, firstRun);
    append (packet, secondRun);
}
