/*
 * Copies a text character by character, with U+FFFD in place of what is malformed. At each step,
 * repair moves on by the length that it measures, or by a single byte if that is 0, so it can pick
 * up again at the next good character.
 */
#include "Utf8.h"

#include <array>
#include <bit>
#include <cstdint>

namespace
{

constexpr std::string_view replacementCharacter = "\xef\xbf\xbd";

bool isShortestFormOfACharacter (uint32_t codePoint, size_t numBytes)
{
    constexpr std::array<uint32_t, 3> firstOfLength { 0x80, 0x800, 0x10000 };
    const auto isSurrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;

    return codePoint >= firstOfLength[numBytes - 2] && codePoint <= 0x10ffff && ! isSurrogate;
}

/** Returns the number of bytes in the text's first character, or 0 if it is malformed. */
size_t measureFirstCharacter (std::string_view text)
{
    const auto lead = (uint8_t) text.front();
    const auto numBytes = (size_t) std::countl_one (lead);

    if (numBytes == 0)
        return 1;

    // A single leading 1 marks a continuation byte, which can't start a character.
    if (numBytes < 2 || numBytes > 4 || numBytes > text.size())
        return 0;

    // For the bytes c3 a9 the mask is 0x1f, which leaves 3, and (3 << 6) | 0x29 gives 0xe9.
    auto codePoint = lead & (0x7fu >> numBytes);

    for (const auto byte : text.substr (1, numBytes - 1))
    {
        if (std::countl_one ((uint8_t) byte) != 1)
            return 0;

        codePoint = (codePoint << 6) | ((uint8_t) byte & 0x3fu);
    }

    return isShortestFormOfACharacter (codePoint, numBytes) ? numBytes : 0;
}

} // namespace

std::string Utf8::repair (std::string_view text)
{
    std::string repaired;

    while (! text.empty())
    {
        const auto numBytes = measureFirstCharacter (text);
        repaired += numBytes > 0 ? text.substr (0, numBytes) : replacementCharacter;
        text.remove_prefix (numBytes > 0 ? numBytes : 1);
    }

    return repaired;
}
