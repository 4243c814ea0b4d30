#include "plugin/Utf8.h"

#include "Support.h"

TEST (Utf8, KeepsTheFirstAndLastCharacterOfEveryRange)
{
    const std::string text = "\x01\x7f \u0080\u07ff \u0800\ud7ff \ue000\uffff \U00010000\U0010ffff";
    EXPECT_EQ (Utf8::repair (text), text);
}

TEST (Utf8, ReplacesEveryByteOfAMalformedCharacter)
{
    const std::string_view cases[] = {
        "\x80",                 // A continuation with nothing to continue
        "\xc3",                 // Cut short
        "\xf0\x9f\x8e",         // Cut short
        "\xc1\x9b",             // A bracket in two bytes
        "\xe0\x9f\xbf",         // Overlong
        "\xf0\x8f\xbf\xbf",     // Overlong
        "\xed\xa0\x80",         // The first surrogate
        "\xed\xbf\xbf",         // The last surrogate
        "\xf4\x90\x80\x80",     // Beyond Unicode
        "\xf8\x88\x80\x80\x80", // Five bytes
        "\xff",
    };

    for (const auto bytes : cases)
        for (const std::string rest : { "", "xyz" })
            EXPECT_EQ (Utf8::repair (std::string (bytes) + rest), repeat ("\ufffd", bytes.size()) + rest);
}
