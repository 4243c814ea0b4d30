// Plays a file through the built bundle to the stand-in app, and checks what arrives.

#include "Audio.h"
#include "StandInHost.h"
#include "Wait.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

using namespace std::chrono_literals;

namespace
{

struct Track
{
    juce::String name;
    double sampleRate = 0.0;
    juce::AudioBuffer<float> audio;
};

Track generateArpeggio()
{
    constexpr int sampleRate = 48000, framesPerNote = sampleRate / 2;
    constexpr double notesHz[] { 220.0, 277.2, 329.6, 440.0, 329.6, 277.2 };
    // Six notes of 24000 frames make 144000 frames, or three seconds.
    Track track { "Arpeggio", sampleRate, { 2, (int) std::size (notesHz) * framesPerNote } };

    for (int i = 0; i < track.audio.getNumSamples(); ++i)
    {
        // Time starts again with each note, so each begins at zero phase. By its end, half a
        // second on, exp (-4) has brought it down to about 2%, which keeps the jump to the next
        // note small.
        const auto seconds = (double) (i % framesPerNote) / sampleRate;
        const auto phase = juce::MathConstants<double>::twoPi * notesHz[i / framesPerNote] * seconds;
        const auto sample = (float) (std::exp (-8.0 * seconds) * std::sin (phase));

        // The gains differ, so swapped or merged channels would show up when the frames are
        // compared.
        track.audio.setSample (0, i, 0.7f * sample);
        track.audio.setSample (1, i, 0.5f * sample);
    }

    return track;
}

Track readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    // The manager takes ownership of the format. As no other format is registered, createReaderFor
    // gives null for anything but WAV.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    const auto reader = juce::rawToUniquePtr (formats.createReaderFor (file.createInputStream()));

    // The reader counts in 64 bits but the buffer takes an int, so a longer file is refused here
    // rather than cut short by the casts below.
    if (reader != nullptr && reader->lengthInSamples > 0 && std::in_range<int> (reader->lengthInSamples))
    {
        // Further channels are left out, as toFrames looks at two at most.
        const auto numChannels = std::min ((int) reader->numChannels, 2);
        Track track { file.getFileName(), reader->sampleRate, { numChannels, (int) reader->lengthInSamples } };

        if (reader->read (&track.audio, 0, track.audio.getNumSamples(), 0, true, true))
            return track;
    }

    throw std::runtime_error ("Can't read WAV audio from " + file.getFullPathName().toStdString());
}

void writeFloatWav (const juce::File& file, const Frames& frames, double sampleRate)
{
    juce::AudioBuffer<float> audio (2, (int) frames.size());

    for (int i = 0; const auto& frame : frames)
    {
        // Casting the bits back, instead of converting numbers, keeps each sample exactly as it
        // arrived. The writer's 32 bits per sample mean floats in JUCE, so nothing is rounded
        // there either.
        audio.setSample (0, i, std::bit_cast<float> (frame.left));
        audio.setSample (1, i++, std::bit_cast<float> (frame.right));
    }

    // JUCE's output stream appends to a file that exists, so the last run's recording has to go
    // first.
    file.deleteFile();
    auto* stream = file.createOutputStream().release();
    const auto writer =
        juce::rawToUniquePtr (juce::WavAudioFormat().createWriterFor (stream, sampleRate, 2, 32, {}, 0));

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        throw std::runtime_error ("Can't write " + file.getFullPathName().toStdString());
}

/** Plays the track and prints the progress. Returns true if sending was paused at any time. */
bool play (const Track& track, StandInHost& host, StandInApp::Link& link)
{
    const auto numFrames = (size_t) track.audio.getNumSamples();
    auto output = host.play (track.audio);
    auto wasPaused = false;

    // Each call also looks at the send switch, and the |= keeps a pause on record after sending is
    // back on.
    const auto hasEnded = [&]
    {
        wasPaused |= ! host.isSendOn();
        return output.wait_for (0s) == std::future_status::ready;
    };

    while (! waitUntil (hasEnded, 500ms))
        std::cout << "  " << link.getNumFrames() << " of " << numFrames << " frames" << std::endl;

    // The comparison is bit for bit, on what came out of the plug-in and what went in.
    if (toFrames (output.get()) != toFrames (track.audio))
        throw std::runtime_error ("The plug-in altered the host's audio");

    // Dropped frames never come, so this may well time out.
    std::ignore = waitUntil ([&] { return link.getNumFrames() >= numFrames; }, 2s);
    return wasPaused;
}

void report (const StandInApp::Recording& recording, const Frames& played, bool wasPaused)
{
    std::cout << recording.frames.size() << " of " << played.size() << " frames arrived" << std::endl;

    if (! isUnaltered (recording, played))
        throw std::runtime_error ("The app received altered audio");

    // A recording without packets passes isUnaltered, so it needs this check of its own. Only a
    // pause excuses it.
    if (recording.frames.empty() && ! wasPaused)
        throw std::runtime_error ("The app received no audio");

    std::cout << "They are identical to the frames that were played\n";

    // The difference is unsigned, and the check above keeps it from wrapping: packets found one
    // after another in what was played can't hold more frames than that. With 144000 played and
    // 143000 received, 1000 are missing.
    if (const auto numMissing = played.size() - recording.frames.size(); numMissing > 0)
        std::cout << "The other " << numMissing << " were " << (wasPaused ? "held back by the pause, or " : "")
                  << "dropped by the backlog trim while the machine was busy\n";
}

void runDemo (const Track& track)
{
    // The app is declared before the host so that it is destroyed after it, even when an exception
    // ends the demo.
    StandInApp app;
    StandInHost host (StandInHost::Source::bundle);
    host.nameTrack (track.name);

    if (! host.initialise ({ .sampleRate = track.sampleRate, .numInputs = track.audio.getNumChannels() }))
        throw std::runtime_error ("The plug-in refused the track's channels");

    auto& link = host.connectTo (app, { .listening = true, .live = true, .room = "Demo room" });
    std::cout << "The plug-in says " << link.getHello() << std::flush;

    // Once the view is up, its send button can pause the track, so play has to allow for frames
    // that are held back.
    if (StandInHost::hasDisplay())
        host.showView();

    const auto wasPaused = play (track, host, link);

    if (! link.isOpen())
        throw std::runtime_error ("The connection to the app was lost");

    const auto recording = link.takeRecording();
    // The file is written before report can throw, so a failed comparison still leaves the audio
    // behind to examine.
    writeFloatWav (juce::File (VEMORA_RECEIVED_PATH), recording.frames, track.sampleRate);
    std::cout << "What the app received is in " VEMORA_RECEIVED_PATH "\n";

    report (recording, toFrames (track.audio), wasPaused);
}

} // namespace

int main (int argc, char** argv)
{
    // This stays outside the try block so that JUCE is still running while the host and its view
    // are destroyed, also after an exception.
    const juce::ScopedJuceInitialiser_GUI messageThread;

    try
    {
        const auto folder = juce::File::getCurrentWorkingDirectory();
        // A relative path starts from the working directory, and getChildFile takes an absolute
        // one as it is.
        runDemo (argc > 1 ? readWav (folder.getChildFile (juce::String::fromUTF8 (argv[1]))) : generateArpeggio());
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
