#pragma once

#include <juce_graphics/juce_graphics.h>

/** Reads a picture of the window at places that no font has a say in. */
namespace Pixels
{

constexpr juce::uint32 red = 0xfff05252, amber = 0xffffb547, green = 0xff4ade80;

juce::uint32 getDot (const juce::Image& window);
bool isButtonLit (const juce::Image& window);

/** Returns the length of the meter's fill, of 240 at the most. */
int measureMeter (const juce::Image& window);

/** Returns what the display shows in this area. */
juce::Image takeScreenshot (juce::Rectangle<int> area);

} // namespace Pixels
