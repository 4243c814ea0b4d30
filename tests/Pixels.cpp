/*
 * Reads the state of the editor's dot, button and meter from single pixels of a picture, and takes
 * such a picture from an X11 display. The positions are fixed, so they must move along with the
 * editor's layout.
 */
#include "Pixels.h"

#include <X11/Xutil.h>

namespace
{

// Amber, 0xffffb547, passes with a red of 255 and a blue of 71. White fails on its blue, and dark
// greys on their red.
bool isOrange (juce::Colour colour)
{
    return colour.getRed() > 160 && colour.getBlue() < 128;
}

} // namespace

juce::uint32 Pixels::getDot (const juce::Image& window)
{
    return window.getPixelAt (37, 89).getARGB();
}

bool Pixels::isButtonLit (const juce::Image& window)
{
    return isOrange (window.getPixelAt (314, 170));
}

int Pixels::measureMeter (const juce::Image& window)
{
    auto length = 0;

    // Ends at the image's edge at the latest, since getPixelAt gives transparent black outside it.
    while (isOrange (window.getPixelAt (56 + length, 178)))
        ++length;

    return length;
}

// JUCE has a function for this, but it fails with BadShmSeg.
juce::Image Pixels::takeScreenshot (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    auto* screen = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                              (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    // XGetPixel gives no alpha, so it is set to opaque here. The rest is taken as 0xRRGGBB, which
    // the display's pixel format has to match.
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | (juce::uint32) XGetPixel (screen, x, y)));

    XDestroyImage (screen);
    XCloseDisplay (display);
    return image;
}
