#pragma once

#include <string>
#include <string_view>

/** Strict UTF-8, for text from outside.

    JUCE's parsers trust a lead byte and can follow it past the end of a string, and JUCE's own
    validity check doesn't look at continuation bytes.
*/
namespace Utf8
{

/** Returns the text with U+FFFD in place of every byte that is no part of a well-formed character. */
std::string repair (std::string_view text);

} // namespace Utf8
