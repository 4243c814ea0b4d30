#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reads a state block out of a host's project, which may be damaged.

    JUCE's XML parser can overflow the stack, hang or read past its buffer on a damaged text,
    so it only gets to see one that has passed a screen.
*/
namespace SavedState
{

/** Returns the tree in a block from juce::AudioProcessor::copyXmlToBinary. Any bytes are safe to pass.
    The tree is invalid if the block is unreadable or if its root, letter case aside, is not of this type.
*/
juce::ValueTree read (const void* data, int sizeInBytes, juce::StringRef type);

} // namespace SavedState
