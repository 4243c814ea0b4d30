#pragma once

#include "BridgeSender.h"

/** What the window's card says about the link to the app. */
struct StatusText
{
    enum class Light
    {
        red,
        amber,
        green
    };

    static StatusText describe (const BridgeSender::Status&);

    Light light;
    juce::String headline, detail;
};
