#include "StatusText.h"

#include <string>

namespace
{

constexpr char32_t zeroWidthSpace = 0x200b, nonJoiner = 0x200c, zeroWidthJoiner = 0x200d;
constexpr char32_t emojiStyle = 0xfe0f, objectPlaceholder = 0xfffc;

struct CodePoints
{
    bool contains (char32_t character) const { return first <= character && character <= last; }

    char32_t first, last;
};

constexpr CodePoints ascii { 0, 0x7f }, symbols { 0x2190, 0x2bff };
constexpr CodePoints accents { 0x300, 0x34e }; // A line can break before some of the later ones.
constexpr CodePoints flagLetters { 0x1f1e6, 0x1f1ff }, flagTags { 0xe0020, 0xe007f };
constexpr CodePoints pictures { 0x1f300, 0x1faff }, skinTones { 0x1f3fb, 0x1f3ff };

bool isEmoji (char32_t character)
{
    return symbols.contains (character) || pictures.contains (character);
}

/** For a script in which neighbours shape each other, returns where its block begins. Otherwise 0. */
char32_t getShapedScript (char32_t character)
{
    constexpr CodePoints hebrew { 0x590, 0x5ff }, arabic { 0x600, 0x6ff }, myanmar { 0x1000, 0x109f };
    constexpr CodePoints devanagariToLao { 0x900, 0xeff }, khmer { 0x1780, 0x17ff };
    constexpr char32_t blockSize = 128;

    // The only characters of those blocks that can bring a line break about.
    constexpr std::u32string_view punctuation = U"\u05be\u05c6\u0609\u060a\u060b\u060c\u060d\u061b\u061d\u061e\u061f"
                                                U"\u066a\u06d4\u0964\u0965\u09f2\u09f3\u09f9\u09fb\u0af1\u0bf9\u0c77"
                                                U"\u0c84\u0d79\u0e3f\u0e5a\u0e5b\u104a\u104b\u17d4\u17d5\u17d6\u17d8"
                                                U"\u17da\u17db";

    if (punctuation.find (character) != punctuation.npos)
        return 0;

    for (const auto& block : { hebrew, arabic, myanmar, khmer })
        if (block.contains (character))
            return block.first;

    return devanagariToLao.contains (character) ? character - character % blockSize : 0;
}

/** Tells whether the next character must follow this piece of text directly, to look as it should. */
bool continues (std::u32string_view piece, char32_t next)
{
    const auto first = piece.front(), last = piece.back();

    if (accents.contains (next) || flagTags.contains (next))
        return last != ' ';

    if (const auto script = getShapedScript (first))
        return getShapedScript (next) == script || next == nonJoiner || next == zeroWidthJoiner;

    if (isEmoji (last))
        return next == emojiStyle || next == zeroWidthJoiner;

    if (isEmoji (first))
        return (last == emojiStyle && next == zeroWidthJoiner) || (last == zeroWidthJoiner && isEmoji (next));

    if (flagLetters.contains (first))
        return piece.size() == 1 && flagLetters.contains (next);

    return ascii.contains (last) && ascii.contains (next);
}

/** Returns the text with no place left where a line could break, except between two ASCII characters.

    JUCE's layout reads past its glyphs if such a place falls inside a cluster, and what makes a
    cluster is up to the fonts.
*/
juce::String toUnbreakable (const juce::String& text)
{
    // Three, because after a run of marks JUCE overlooks the next two characters.
    constexpr auto wordJoiners = L"\u2060\u2060\u2060";

    juce::String joined;
    std::u32string piece;

    for (const auto codePoint : text)
    {
        const auto character = (char32_t) codePoint;

        // No joiner stops a break at a zero-width space or a placeholder, and a skin tone clings to anything.
        if (character == zeroWidthSpace || character == objectPlaceholder || skinTones.contains (character))
            continue;

        if (! piece.empty() && ! continues (piece, character))
        {
            joined += wordJoiners;
            piece.clear();
        }

        joined += codePoint;
        piece += character;
    }

    return joined;
}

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
        return { Light::green, toUnbreakable ("Live in \"" + toShortLine (status.room) + "\""),
                 juce::String (status.sampleRate / 1000.0, 1) + " kHz stereo, uncompressed to your session" };

    if (status.listening)
        return { Light::amber, "Connected to your session", "Waiting for the session to go live." };

    return { Light::amber, "Ready", "In your session, open Music Devices and choose Vemora Bridge." };
}
