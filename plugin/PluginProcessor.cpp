/*
 * Links the host to the sender: it passes on the sample rate and track name, hands over a copy of
 * the audio while the switch is on, and saves and restores that switch. The audio thread reads the
 * switch as an atomic, pushes the samples and then raises the peak, which the editor collects. A
 * saved tree goes through both helpers here before the parameters get it, so a partial tree or an
 * odd number still sets the switch to 0 or 1.
 */
#include "PluginProcessor.h"

#include "SavedState.h"

namespace
{

constexpr auto stateType = "VemoraBridge";

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // JUCE sorts Audio Unit parameters by this hint, so a parameter added later needs a higher one
    // and this must stay as it is.
    constexpr int versionHint = 1;
    const juce::ParameterID id (VemoraBridgeProcessor::sendId, versionHint);

    return { std::make_unique<juce::AudioParameterBool> (id, "Send to session", true) };
}

/** Left alone, replaceState would put a missing switch back to its default, and a paused track would send. */
void addSwitchIfMissing (juce::ValueTree& state, bool isOn)
{
    const juce::ValueTree child ("PARAM", { { "id", VemoraBridgeProcessor::sendId }, { "value", isOn ? 1.0 : 0.0 } });

    if (! state.getChildWithProperty ("id", VemoraBridgeProcessor::sendId).isValid())
        state.appendChild (child, nullptr);
}

/** Left alone, replaceState would store a "nan" in the parameter, and later saves could repeat any odd value. */
void roundSwitchValue (juce::ValueTree& state)
{
    // A ValueTree is a handle to shared data, so changing the loop's copy changes the state
    // itself. A 0.7 becomes 1, a "nan" fails the comparison and becomes 0, and a missing value
    // counts as on.
    for (auto child : state)
        if (child["id"] == VemoraBridgeProcessor::sendId)
            child.setProperty ("value", (double) child.getProperty ("value", 1.0) >= 0.5 ? 1.0 : 0.0, nullptr);
}

} // namespace

VemoraBridgeProcessor::VemoraBridgeProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo())
                                .withOutput ("Output", juce::AudioChannelSet::stereo())),
      parameters (*this, nullptr, stateType, createParameterLayout())
{
}

// Input and output must match because processBlock leaves the buffer as it is: an output channel
// without an input would carry whatever was in there.
bool VemoraBridgeProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto output = layout.getMainOutputChannelSet();

    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
           && layout.getMainInputChannelSet() == output;
}

void VemoraBridgeProcessor::prepareToPlay (double sampleRate, int)
{
    sender.setSampleRate (sampleRate);
}

void VemoraBridgeProcessor::updateTrackProperties (const TrackProperties& properties)
{
    if (properties.name.has_value())
        sender.setTrackName (*properties.name);
}

void VemoraBridgeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numFrames = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    if (numFrames == 0 || numChannels == 0 || ! isSending())
        return;

    const auto isStereo = numChannels > 1;
    sender.pushAudio (buffer.getReadPointer (0), buffer.getReadPointer (isStereo ? 1 : 0), numFrames);

    const auto leftPeak = buffer.getMagnitude (0, 0, numFrames);
    const auto rightPeak = isStereo ? buffer.getMagnitude (1, 0, numFrames) : 0.0f;
    raisePeakLevel (std::max (leftPeak, rightPeak));
}

// With 0.5 stored, a peak of 0.3 changes nothing and 0.8 replaces it. Relaxed order is enough, as
// no other data depends on this value.
void VemoraBridgeProcessor::raisePeakLevel (float peak) noexcept
{
    // No compare-and-swap is needed: if the editor gets in between, it sees this peak or a higher one all the same.
    if (peak > peakLevel.load (std::memory_order_relaxed))
        peakLevel.store (peak, std::memory_order_relaxed);
}

void VemoraBridgeProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void VemoraBridgeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto state = SavedState::read (data, sizeInBytes, stateType);

    if (! state.isValid())
        return;

    // Both steps must come before replaceState, which applies the tree to the parameter.
    addSwitchIfMissing (state, isSending());
    roundSwitchValue (state);
    parameters.replaceState (state);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VemoraBridgeProcessor();
}
