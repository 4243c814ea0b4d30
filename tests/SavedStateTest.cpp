#include "Support.h"
#include "standin/StandInHost.h"

using namespace std::string_literals;

namespace
{

const auto declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )"s;
const auto sendOn = R"(<PARAM id="send" value="1.0"/>)"s;
const auto sendOff = R"(<PARAM id="send" value="0.0"/>)"s;

std::string root (const std::string& children)
{
    return "<VemoraBridge>" + children + "</VemoraBridge>";
}

// Inside root() the depth grows by one: nested (63) makes 64 levels, which are restored, and
// nested (64) makes 65, which are ignored.
std::string nested (size_t depth, std::string_view startTag = "<a>")
{
    return repeat (startTag, depth) + repeat ("</a>", depth);
}

// 9999 is 0x270f and becomes the bytes 0f 27 00 00. The length need not match the text, so tests
// can make blocks that misstate it.
std::string header (uint32_t length)
{
    return "VC2!"s + (char) length + (char) (length >> 8) + (char) (length >> 16) + (char) (length >> 24);
}

std::string block (const std::string& text)
{
    return header ((uint32_t) text.size()) + text + '\0';
}

class SavedStateTest : public testing::Test
{
protected:
    std::string save()
    {
        const auto state = host.save();
        return { state.begin(), state.end() };
    }

    void restore (const std::string& bytes)
    {
        runOnSmallStack ([&] { host.restore ({ bytes.data(), bytes.size() }); });
    }

    StandInHost host { StandInHost::Source::processor };
};

} // namespace

TEST_F (SavedStateTest, SavesTheSwitchIn107Bytes)
{
    // The text has 39 + 29 + 30 = 98 bytes, or 0x62; the header and the closing zero add 9.
    // Written out like this, the check doesn't lean on header().
    EXPECT_EQ (save().size(), 107u);
    EXPECT_EQ (save(), "\x56\x43\x32\x21\x62\0\0\0"s + declaration + root (sendOn) + '\0');

    host.setSend (false);
    EXPECT_EQ (save(), block (declaration + root (sendOff)));
}

TEST_F (SavedStateTest, RestoresTheSwitch)
{
    const auto withValue = [] (std::string value) { return block (root ("<PARAM id='send' value='" + value + "'/>")); };

    // A value of 0.5 is on and 0.4 is off. NaN and text that is no number are off, but a missing
    // value is on. Of two switches the last one counts. Junk after the root or the block is
    // ignored, and a length beyond the end of the data is accepted.
    const std::pair<std::string, bool> cases[] = {
        { block (declaration + root (sendOn)), true },
        { block (declaration + root (sendOff)), false },
        { withValue ("0.5"), true },
        { withValue ("0.4"), false },
        { withValue ("abc"), false },
        { withValue ("nan"), false },
        { withValue (" -NaN"), false },
        { block (root (R"(<PARAM id="send"/>)")), true },
        { block (root (sendOn + sendOff)), false },
        { block (root (R"(<PARAM id="send" value="0" value="1"/>)")), true },
        { block (root ("\n text &amp; " + sendOff + nested (63))), false },
        { block (root (sendOff) + " &#x\xff"), false },
        { block (root (sendOff) + "\0<!junk>"s), false },
        { header (9999) + root (sendOff), false },
        { block (root (sendOff)) + "<!junk>", false },
    };

    for (const auto& [bytes, isOn] : cases)
    {
        SCOPED_TRACE (bytes.substr (8));
        // Starting from the opposite makes a restore that does nothing fail.
        host.setSend (! isOn);
        restore (bytes);
        EXPECT_EQ (host.getPlugin().getParameters()[0]->getValue(), isOn ? 1.0f : 0.0f);

        // From here on, what is saved follows the switch.
        for (const auto shouldSend : { isOn, ! isOn })
        {
            host.setSend (shouldSend);
            const auto saved = save();
            host.setSend (! shouldSend);
            restore (saved);
            EXPECT_EQ (host.isSendOn(), shouldSend);
        }
    }
}

TEST_F (SavedStateTest, AnOddValueIsNotSavedAgain)
{
    const std::pair<std::string, bool> cases[] = { { "value='nan'", false }, { "value='0.7'", true }, { "", true } };

    for (const auto& [attribute, isOn] : cases)
    {
        // The switch already stands where the block will put it, so the restore doesn't move it.
        // The save after that must still write 1.0 or 0.0, not the nan or 0.7 it was given.
        host.setSend (isOn);
        save();
        restore (block (root ("<PARAM id='send' " + attribute + "/>")));
        EXPECT_EQ (save(), block (declaration + root (isOn ? sendOn : sendOff)));
    }
}

TEST_F (SavedStateTest, ABlockWithoutTheSwitchNeverMovesIt)
{
    struct ChangeCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++numChanges; }
        void parameterGestureChanged (int, bool) override {}
        int numChanges = 0;
    } counter;

    auto& send = *host.getPlugin().getParameters()[0];
    const auto other = R"(<PARAM id="Send" value="0.7"/>)"s;

    for (const auto isOn : { false, true })
    {
        host.setSend (isOn);
        // Added after setSend so that its change isn't counted, and removed again because the host
        // outlives the counter.
        send.addListener (&counter);
        restore (block (root (other)));
        send.removeListener (&counter);

        EXPECT_EQ (counter.numChanges, 0);
        EXPECT_EQ (save(), block (declaration + root (other + (isOn ? sendOn : sendOff))));
    }
}

TEST_F (SavedStateTest, KeepsWhatItDoesNotKnowThroughSaveAndRestore)
{
    // The root's name may differ in case and is kept as written. The 100 siblings are many tags
    // but little depth. JUCE takes attributes named base64: for binary data with the size before
    // the dot; here they must come back as the same text.
    const std::string texts[] = {
        "<vemorabridge>" + sendOff + "</vemorabridge>",
        R"(<VemoraBridge a="&lt;!&amp;&quot;'/&gt;&lt;?" b="&#233;&#10;&#127928;">)" + sendOn + "</VemoraBridge>",
        root (sendOff + R"(<x y="nan" value="nan"><z/></x>)" + repeat ("<a><b/></a>", 100)),
        root (sendOn + R"(<x base64:a="-1." base64:b="2000000000." base64:c="3.AAAA"/>)"),
    };

    for (const auto& text : texts)
    {
        restore (block (declaration + text));
        EXPECT_EQ (save(), block (declaration + text));
    }

    // Saving normalises the markup: quotes become double, and characters beyond ASCII become
    // numeric references.
    restore (block (root (sendOn + "<x name='\"é🎸>'/>")));
    EXPECT_EQ (save(), block (declaration + root (sendOn + R"(<x name="&quot;&#233;&#127928;&gt;"/>)")));
}

TEST_F (SavedStateTest, IgnoresAnUnreadableBlockWithoutHarm)
{
    // A length of 44 covers the root's start tag (14) and the switch (30) but cuts off the end
    // tag. 0x80000000 is negative as a signed 32-bit number.
    const std::string blocks[] = {
        "VC2",
        header (1),
        "XXXX" + block (root (sendOn)).substr (4),
        header (0) + root (sendOn),
        header (0x80000000) + root (sendOn),
        header (44) + root (sendOn),
        block ('\0' + root (sendOn)),
        block ("not XML"),
        block ("<Other>" + sendOn + "</Other>"),

        // Too deep, openly or in disguise
        block (root (sendOn + nested (64))),
        block (root (sendOn + nested (20000))),
        block (root (sendOn + nested (20000, "<a b='/>'>"))),
        block (root (sendOn + nested (20000, "<a b='</a>'>"))),
        block (root (sendOn + nested (20000, "<a><!-- /> </a> -->"))),
        block ("<?xml " + repeat ("</a>", 20000) + "?>" + root (sendOn + nested (20000))),

        // These would hang JUCE's parser, or lead it past the end of the text
        block (root (sendOn + "<a><?x?>text</a>")),
        block ("<VemoraBridge>" + sendOn + "&#x"),
        block ("<VemoraBridge>" + sendOn + "&<A>&#X;>"),
        block (root (sendOn + "&#x ")),
        block (root (sendOn + "<a b='\xc3 '/>")),
        block ("<VemoraBridge>" + sendOn + "\xf0>"),
        block ("<!DOCTYPE a [<!ENTITY e '&e;'>]>" + root (sendOn + "&e;")),
    };

    // The blocks that contain a switch have it on, so one that got through would show.
    host.setSend (false);

    for (const auto& bytes : blocks)
    {
        restore (bytes);
        ASSERT_EQ (save(), block (declaration + root (sendOff))) << bytes.substr (0, 100);
    }
}
