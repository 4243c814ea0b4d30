#include "SavedState.h"

#include "Utf8.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{

constexpr size_t lengthOffset = 4;
constexpr size_t textOffset = 8;
constexpr int maxNestingDepth = 64;
constexpr auto npos = std::string_view::npos;

/** Returns the block's text up to its last '>'. */
std::string_view findText (std::string_view block)
{
    if (block.size() <= textOffset)
        return {};

    auto text = block.substr (textOffset, juce::ByteOrder::littleEndianInt (block.data() + lengthOffset));
    text = text.substr (0, text.find ('\0'));

    const auto last = text.rfind ('>');
    return last == npos ? std::string_view() : text.substr (0, last + 1);
}

bool hasOnlyWholeEntities (std::string_view text)
{
    constexpr std::string_view nameCharacters = "#0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

    for (auto start = text.find ('&'); start != npos; start = text.find ('&', start + 1))
    {
        const auto end = text.find_first_not_of (nameCharacters, start + 1);

        if (end == npos || end == start + 1 || text[end] != ';')
            return false;
    }

    return true;
}

/** Returns the tag that the text starts with, or nothing if that doesn't end before the next '<'.
    Refusing a '<' even in quotes means that JUCE, however it takes the quotes, finds no tag that we miss.
*/
std::string_view findTag (std::string_view text)
{
    char openQuote = 0;

    for (size_t i = 1; i < text.size() && text[i] != '<'; ++i)
    {
        if (openQuote == 0 && text[i] == '>')
            return text.substr (0, i + 1);

        if (openQuote == 0 && (text[i] == '"' || text[i] == '\''))
            openQuote = text[i];
        else if (openQuote == text[i])
            openQuote = 0;
    }

    return {};
}

/** True if the text has no comment, DTD or instruction, bar a declaration at its very start, and isn't deep. */
bool hasOnlyShallowElements (std::string_view text)
{
    int depth = 0;

    for (auto start = text.find ('<'); start != npos; start = text.find ('<', start + 1))
    {
        const auto tag = findTag (text.substr (start));

        if (start == 0 && tag.starts_with ("<?xml") && tag.ends_with ("?>"))
            continue;

        if (tag.empty() || tag.starts_with ("<?") || tag.starts_with ("<!"))
            return false;

        if (tag.starts_with ("</"))
            --depth;
        else if (! tag.ends_with ("/>") && ++depth > maxNestingDepth)
            return false;
    }

    return true;
}

bool isSafeToParse (std::string_view text)
{
    return ! text.empty() && Utf8::repair (text) == text && hasOnlyWholeEntities (text)
           && hasOnlyShallowElements (text);
}

// Not ValueTree::fromXml, which allocates whatever size an attribute named "base64:..." claims, and
// keeps both of two attributes of one name, so that one is read and the other is saved.
juce::ValueTree toTree (const juce::XmlElement& element)
{
    juce::ValueTree tree (element.getTagName());

    for (int i = 0; i < element.getNumAttributes(); ++i)
        tree.setProperty (element.getAttributeName (i), element.getAttributeValue (i), nullptr);

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (toTree (*child), nullptr);

    return tree;
}

} // namespace

juce::ValueTree SavedState::read (const void* data, int sizeInBytes, juce::StringRef type)
{
    const auto text = findText ({ static_cast<const char*> (data), (size_t) std::max (sizeInBytes, 0) });

    if (! isSafeToParse (text))
        return {};

    const auto root = juce::AudioProcessor::getXmlFromBinary (data, (int) (textOffset + text.size()));
    return root != nullptr && root->hasTagName (type) ? toTree (*root) : juce::ValueTree();
}
