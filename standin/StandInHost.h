#pragma once

#include "StandInApp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <future>

/** Opens one instance of the plug-in and drives it as a DAW does.

    Call it on JUCE's message thread, apart from render. As in a DAW, rendering must have stopped
    before the instance is initialised, reset, uninitialised or closed.
*/
class StandInHost
{
public:
    enum class Source
    {
        processor, /**< From createPluginFilter, with no wrapper in between. */
        bundle     /**< The built bundle, through JUCE's VST3 hosting. */
    };

    struct Format
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        int numInputs = 2;
        int numOutputs = numInputs;
    };

    /** Throws if the bundle can't be loaded. */
    explicit StandInHost (Source);
    ~StandInHost();

    void nameTrack (const juce::String&);

    /** Returns false, and prepares nothing, if the plug-in refuses the layout. */
    [[nodiscard]] bool initialise (const Format&);
    void uninitialise();
    void reset();
    void setBypassed (bool);
    void setOffline (bool);

    /** Audio thread: renders one block in place. */
    void render (juce::AudioBuffer<float>& block);

    /** Renders the audio block by block, in real time, on an audio thread. The future holds the output. */
    [[nodiscard]] std::future<juce::AudioBuffer<float>> play (juce::AudioBuffer<float>);

    /** Has the app listen to this initialised instance, and returns their link, with nothing on its way or
        recorded, once audio gets through. Throws if it never does.
    */
    StandInApp::Link& connectTo (StandInApp&, const StandInApp::Status& = { .listening = true });

    void setSend (bool isOn);
    bool isSendOn() const;

    juce::MemoryBlock save();
    void restore (const juce::MemoryBlock&);

    /** Returns the live editor, or else a new one that is not on the screen yet. */
    juce::AudioProcessorEditor& openView();

    /** Puts the editor in a window on the screen. That takes a display. */
    void showView();
    void closeView();
    static bool hasDisplay();

    juce::AudioProcessor& getPlugin() const { return *plugin; }

private:
    void prepare();
    bool probe (StandInApp::Link&);

    const std::unique_ptr<juce::AudioProcessor> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    Format format;
    juce::String trackName;
    juce::MidiBuffer midi;
    bool prepared = false;
    std::atomic<bool> bypassed { false };
    int numProbes = 0;
};
