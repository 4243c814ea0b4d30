#pragma once

#include "PluginProcessor.h"

/** The plug-in's window: the state of the link, a level meter and the send button.

    Message thread only. It polls the processor, which knows nothing of it and outlives it.
*/
class VemoraBridgeEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VemoraBridgeEditor (VemoraBridgeProcessor&);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void labelSendButton();

    VemoraBridgeProcessor& processorRef;
    juce::TextButton sendButton;
    juce::AudioProcessorValueTreeState::ButtonAttachment sendAttachment; // After the button, so that it goes first.
    BridgeSender::Status shownStatus;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VemoraBridgeEditor)
};
