/*
 * Pins down both directions of the wire protocol as plain functions, with no socket involved.
 * Tables of cases give the exact text of a hello, the status lines that must be understood and
 * those that must yield nothing; one packet is compared byte by byte. The helpers build long or
 * deeply nested lines, so that the length and depth limits are tested on both sides.
 */
#include "plugin/BridgeProtocol.h"

#include "Support.h"

using namespace std::string_literals;

namespace
{

std::string statusWith (const std::string& members)
{
    return R"({"t": "status", )" + members + "}";
}

std::string nestedArrays (size_t depth)
{
    // A depth of 2 gives [[]]. Inside statusWith the object adds one level, so 63 is accepted and
    // 64, which makes 65 levels, is not.
    return repeat ("[", depth) + repeat ("]", depth);
}

// Blanks behind the object don't change its meaning, so only the length decides: 65536 bytes pass
// and 65537 don't.
std::string paddedTo (size_t numBytes, std::string line)
{
    line.resize (numBytes, ' ');
    return line;
}

} // namespace

TEST (BridgeProtocol, HelloIsExactToTheByte)
{
    // A rate that is zero, negative or not a number falls back to 48000.0, while infinity is
    // written as null.
    const struct
    {
        std::string trackName;
        double sampleRate;
        // Only what follows "track": in the hello. The loop adds the parts that are the same in
        // each case.
        std::string expected;
    } cases[] = {
        { "Bass", 44100.0, R"("Bass", "sr": 44100.0)" },
        { "\"\\\b\t\n\f\r\x01\x1f", 96000.0, R"("\"\\\b\t\n\f\r\u0001\u001f", "sr": 96000.0)" },
        { "/\x7fé🎸", 88200.0, "\"/\x7fé🎸\", \"sr\": 88200.0" },
        { "", 0.0, R"("", "sr": 48000.0)" },
        { "", -1.0, R"("", "sr": 48000.0)" },
        { "", notANumber, R"("", "sr": 48000.0)" },
        { "", 44100.5, R"("", "sr": 44100.5)" },
        { "", 44100.1, R"("", "sr": 44100.099999999998545)" },
        { "", 1.0e6, R"("", "sr": 1.0e6)" },
        { "", infinity, R"("", "sr": null)" },
    };

    for (const auto& [trackName, sampleRate, expected] : cases)
        EXPECT_EQ (BridgeProtocol::formatHello ({ "some-id", "DAW", trackName, sampleRate }).toStdString(),
                   R"({"t": "hello", "v": 1, "id": "some-id", "name": "Vemora Bridge", "host": "DAW", "track": )"
                       + expected + ", \"ch\": 2}\n");
}

TEST (BridgeProtocol, ReadsStatusValuesLeniently)
{
    // Numbers count as true unless they are zero, so -2 and 1e-3 do. The text " Yes " is true but
    // "0.5" is false, and of a repeated member the last one wins.
    const struct
    {
        std::string line;
        bool listening, live;
        std::string room;
    } cases[] = {
        { R"({"t":"status"})", false, false, "" },
        { statusWith (R"("listening": true, "live": false, "room": "Caf\u00e9 🎸")"), true, false, "Café 🎸" },
        { statusWith (R"("listening": 0, "live": -2, "room": 12)"), false, true, "12" },
        { statusWith (R"("listening": " Yes ", "live": "0.5", "room": true)"), true, false, "1" },
        { statusWith (R"("listening": null, "live": {}, "room": [1])"), false, true, "[Array]" },
        { statusWith (R"("listening": 1e-3, "live": "no", "room": 1e3)"), true, false, "1000.0" },
        { statusWith (R"("listening": 99999999999999999999, "x": 1e99999999999)"), true, false, "" },
        { statusWith (R"("live": false, "live": true, "room": 'a-"b"',)"), false, true, "a-\"b\"" },
        { " \t" + statusWith (R"("live": true)") + " - " + repeat ("[", 100) + "\r", false, true, "" },
        { statusWith (R"("live": true)") + "\0junk"s, false, true, "" },
        { statusWith ("\"live\": true, \"room\": \"Caf\xe9\""), false, true, "Caf\ufffd" },
        { statusWith (R"("live": true, "x": )" + nestedArrays (63)), false, true, "" },
        { statusWith (R"("room": "\")" + repeat ("[", 99) + "\""), false, false, "\"" + repeat ("[", 99) },
        { statusWith (R"("room": '\')" + repeat ("{", 99) + "'"), false, false, "'" + repeat ("{", 99) },
        { paddedTo (65536, statusWith (R"("live": true)")), false, true, "" },
    };

    for (const auto& [line, listening, live, room] : cases)
    {
        SCOPED_TRACE (line.substr (0, 100));
        const auto status = BridgeProtocol::parseStatus (line);

        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (status->listening, listening);
        EXPECT_EQ (status->live, live);
        EXPECT_EQ (status->room.toStdString(), room);
    }
}

TEST (BridgeProtocol, IgnoresEveryOtherLineWithoutHarm)
{
    const std::string lines[] = {
        "",
        R"("status")",
        R"([{"t": "status"}])",
        R"({"listening": true})",
        R"({"t": "Status"})",
        R"({"t": "status "})",
        R"({"t": "status", "listening": true)",
        statusWith (R"("listening": maybe)"),
        "\0"s + statusWith (""),
        paddedTo (65537, statusWith ("")),

        // Too deep, openly or in disguise
        statusWith (R"("x": )" + nestedArrays (64)),
        repeat ("[", 60000),
        statusWith (repeat (R"("x":{)", 10000)),
        statusWith (R"("x": "\\", "y": )" + nestedArrays (30000)),
        statusWith (R"("x": '"', "y": )" + nestedArrays (30000)),
        statusWith (R"("x": [-", )" + repeat ("[", 60000) + "\"]"),
        statusWith (R"("x": )" + repeat ("[-],", 15000)),
        statusWith (R"("x": )" + repeat ("\xc1\x9b", 30000)),

        // These would lead JUCE's parser past the end of the text
        R"({"x": -)",
        "{\xf0\x89",
    };

    // A parser that recurses once per bracket needs stack in proportion to the depth, and the list
    // goes up to 60000 levels.
    for (const auto& line : lines)
        runOnSmallStack ([&] { EXPECT_FALSE (BridgeProtocol::parseStatus (line)) << line.substr (0, 100); });
}

TEST (BridgeProtocol, PacketIsTypeCountAndLittleEndianFrames)
{
    const float firstRun[] { 1.0f, -2.0f }, secondRun[] { -0.0f, 0.1f };
    // Starts with 99 bytes, so the test also shows that buildPacket sets the size itself.
    std::vector<std::byte> packet (99);
    BridgeProtocol::buildPacket (packet, firstRun, secondRun);

    // The type 41 and the count 2 take five bytes, then each frame takes eight, left before right.
    // 00 00 80 3f is 1.0, and 00 00 00 80 is -0.0 with its sign kept. That makes 21 bytes.
    EXPECT_EQ (juce::String::toHexString (packet.data(), (int) packet.size()).toStdString(),
               "41 02 00 00 00 00 00 80 3f 00 00 00 c0 00 00 00 80 cd cc cc 3d");
}
