#pragma once

#include "BridgeSender.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** What the host drives: passes the track through untouched and, while "send" is on, hands a copy to the sender.

    The audio thread calls processBlock and nothing else. The rest is for the host's other threads.
*/
class VemoraBridgeProcessor final : public juce::AudioProcessor
{
public:
    static constexpr auto sendId = "send";

    VemoraBridgeProcessor();

    bool isBusesLayoutSupported (const BusesLayout&) const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void updateTrackProperties (const TrackProperties&) override;

    /** Never writes to the block, and never locks, allocates or waits. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) noexcept override;
    using juce::AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock&) override;

    /** Ignores a block that it can't read. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return BridgeProtocol::pluginName; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    BridgeSender sender;
    juce::AudioProcessorValueTreeState parameters;

    /** The largest magnitude seen while sending. The audio thread raises it; the editor exchanges it for 0. */
    std::atomic<float> peakLevel { 0.0f };

private:
    bool isSending() const noexcept { return *sendParameter > 0.5f; }
    void raisePeakLevel (float peak) noexcept;

    const std::atomic<float>* const sendParameter = parameters.getRawParameterValue (sendId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VemoraBridgeProcessor)
};
