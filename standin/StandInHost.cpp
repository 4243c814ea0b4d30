/*
 * Drives one plug-in instance through the calls of a DAW: bus layout, preparing, rendering,
 * bypass, state and editor. The prepared flag ties these together: render refuses to run without
 * it, and uninitialise releases only what was prepared. render and setOffline take the plug-in's
 * callback lock, so the mode can't change in the middle of a block. connectTo joins the plug-in to
 * a StandInApp by repeating a status and a one-frame probe until the frame comes out at the other
 * end.
 */
#include "StandInHost.h"

#include "Audio.h"
#include "Wait.h"

namespace
{

std::unique_ptr<juce::AudioProcessor> loadBundle()
{
    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    vst3.findAllTypesForFile (descriptions, VEMORA_BUNDLE_PATH);

    const StandInHost::Format format;

    if (! descriptions.isEmpty())
        if (auto plugin = vst3.createInstanceFromDescription (*descriptions[0], format.sampleRate, format.blockSize))
            return plugin;

    throw std::runtime_error ("Can't load " VEMORA_BUNDLE_PATH);
}

std::unique_ptr<juce::AudioProcessor> open (StandInHost::Source source)
{
    return source == StandInHost::Source::bundle ? loadBundle() : juce::rawToUniquePtr (createPluginFilter());
}

struct PluginWindow final : juce::DocumentWindow
{
    explicit PluginWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow (editor.processor.getName(), juce::Colours::black, closeButton)
    {
        setUsingNativeTitleBar (true);
        // The window only shows the editor, which StandInHost owns, and takes its size from it.
        setContentNonOwned (&editor, true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { setVisible (false); }
};

} // namespace

StandInHost::StandInHost (Source source) : plugin (open (source))
{
    plugin->enableAllBuses();
}

StandInHost::~StandInHost()
{
    uninitialise();
    closeView();
}

void StandInHost::nameTrack (const juce::String& name)
{
    trackName = name;
    plugin->updateTrackProperties ({ name, {} });
}

bool StandInHost::initialise (const Format& newFormat)
{
    uninitialise();

    // The old resources are released by now, as a layout may change only while the plug-in is
    // unprepared. After a refusal the old format stays and the instance is left unprepared.
    if (! plugin->setBusesLayout ({ { juce::AudioChannelSet::canonicalChannelSet (newFormat.numInputs) },
                                    { juce::AudioChannelSet::canonicalChannelSet (newFormat.numOutputs) } }))
        return false;

    format = newFormat;
    prepare();
    return true;
}

void StandInHost::prepare()
{
    // Comes first so that the plug-in can already ask for its rate and block size inside
    // prepareToPlay.
    plugin->setRateAndBufferSizeDetails (format.sampleRate, format.blockSize);
    plugin->prepareToPlay (format.sampleRate, format.blockSize);
    prepared = true;
}

void StandInHost::uninitialise()
{
    if (std::exchange (prepared, false))
        plugin->releaseResources();
}

void StandInHost::reset()
{
    if (! prepared)
        prepare();

    plugin->reset();
}

void StandInHost::setBypassed (bool shouldBypass)
{
    // Only the step from off to on resets; turning bypass on twice, or off, does not.
    if (! bypassed.exchange (shouldBypass) && shouldBypass && prepared)
        reset();
}

void StandInHost::setOffline (bool isOffline)
{
    if (isOffline == plugin->isNonRealtime())
        return;

    const juce::ScopedLock lock (plugin->getCallbackLock());
    plugin->setNonRealtime (isOffline);

    // Prepares again without a release in between, so that the plug-in can adapt to the new mode
    // before the next block.
    if (prepared)
        plugin->prepareToPlay (format.sampleRate, format.blockSize);
}

//==============================================================================
void StandInHost::render (juce::AudioBuffer<float>& block)
{
    if (! prepared || block.getNumSamples() > format.blockSize)
        throw std::logic_error ("A host renders only what it has prepared for");

    const juce::ScopedLock lock (plugin->getCallbackLock());

    if (bypassed)
        plugin->processBlockBypassed (block, midi);
    else
        plugin->processBlock (block, midi);
}

std::future<juce::AudioBuffer<float>> StandInHost::play (juce::AudioBuffer<float> audio)
{
    const auto renderAll = [this] (juce::AudioBuffer<float> track)
    {
        BlockClock clock (format.sampleRate, format.blockSize);

        for (int start = 0; start < track.getNumSamples(); start += format.blockSize)
        {
            // This view shares the track's memory, so render writes its output there. With a block
            // size of 512, a track of 1200 frames gives blocks of 512, 512 and 176.
            juce::AudioBuffer<float> block (track.getArrayOfWritePointers(), track.getNumChannels(), start,
                                            std::min (format.blockSize, track.getNumSamples() - start));
            clock.waitForNextBlock();
            render (block);
        }

        return track;
    };

    // The thread uses this host, which must outlive it. An exception from render comes out of the
    // future's get.
    return std::async (std::launch::async, renderAll, std::move (audio));
}

StandInApp::Link& StandInHost::connectTo (StandInApp& app, const StandInApp::Status& status)
{
    // Matches the text of the hello, such as "track": "Bass", "sr": 48000.0, so a link made with
    // an old name or rate isn't taken.
    const auto configuration =
        "\"track\": " + juce::JSON::toString (trackName) + ", \"sr\": " + juce::JSON::toString (format.sampleRate);
    StandInApp::Link* link = nullptr;

    const auto getsThrough = [&]
    {
        // Looked up anew on each try, because the plug-in may have replaced its connection since
        // the last one.
        link = app.findLink (configuration.toStdString());
        return link != nullptr && link->sendStatus (status) && probe (*link);
    };

    if (! waitUntil (getsThrough))
        throw std::runtime_error ("The plug-in made no connection to the app");

    return *link;
}

/** A host can't see whether the app listens yet, so this renders one inaudible frame and looks out for it.
    No two probes are alike: when this one has arrived, no earlier one is still on its way.
*/
bool StandInHost::probe (StandInApp::Link& link)
{
    juce::AudioBuffer<float> block (format.numInputs, 1);
    block.clear();
    block.setSample (0, 0, (float) ++numProbes * 1.0e-12f);

    // Kept before rendering, which overwrites the block in place.
    const auto frame = toFrames (block).front();
    render (block);

    const auto hasArrived = [&]
    {
        // Taking the recording also empties it, so nothing from before the probe is left for the
        // caller.
        const auto frames = link.takeRecording().frames;
        return ! frames.empty() && frames.back() == frame;
    };

    return waitUntil (hasArrived, std::chrono::milliseconds (25));
}

//==============================================================================
void StandInHost::setSend (bool isOn)
{
    plugin->getParameters()[0]->setValueNotifyingHost (isOn ? 1.0f : 0.0f);
}

bool StandInHost::isSendOn() const
{
    return plugin->getParameters()[0]->getValue() >= 0.5f;
}

juce::MemoryBlock StandInHost::save()
{
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return state;
}

void StandInHost::restore (const juce::MemoryBlock& state)
{
    if (! state.isEmpty())
        plugin->setStateInformation (state.getData(), (int) state.getSize());
}

//==============================================================================
juce::AudioProcessorEditor& StandInHost::openView()
{
    if (editor == nullptr)
        editor.reset (plugin->createEditorIfNeeded());

    if (editor == nullptr)
        throw std::runtime_error ("The plug-in has no window");

    return *editor;
}

void StandInHost::showView()
{
    if (window == nullptr)
        window = std::make_unique<PluginWindow> (openView());
}

void StandInHost::closeView()
{
    // The plug-in has to forget its editor first, or createEditorIfNeeded could return the deleted
    // one. The editor then goes before the window that shows it.
    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    window.reset();
}

bool StandInHost::hasDisplay()
{
    return ! juce::Desktop::getInstance().isHeadless();
}
