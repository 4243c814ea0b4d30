#pragma once

#include "Backlog.h"
#include "BridgeProtocol.h"

#include <atomic>
#include <memory>

/** One plug-in instance's link to the app.

    From construction to destruction, a thread of its own keeps a connection to the app, follows the
    app's status and streams the frames that the audio thread has queued. That thread polls, so the
    audio thread never has to wake it. A failure is never reported: the sender just connects again.
*/
class BridgeSender final : private juce::Thread
{
public:
    struct Status
    {
        bool connected = false;  /**< The hello has gone out on the current connection. */
        bool listening = false;  /**< The app wants this instance's audio. */
        bool live = false;       /**< The app's session is live. */
        juce::String room;       /**< The room that the app last named; it outlasts the connection. */
        double sampleRate = 0.0; /**< The host's rate, or 0 until the host has given one. */
    };

    BridgeSender();
    ~BridgeSender() override;

    /** Any thread but the audio thread. A change reaches the app as the hello of a new connection. */
    void setSampleRate (double newSampleRate);

    /** Any thread but the audio thread. A change reaches the app as the hello of a new connection. */
    void setTrackName (const juce::String& newTrackName);

    /** Audio thread only. Never blocks or allocates; frames that don't fit are dropped, and so are all
        frames while the app isn't listening. Left and right may be the same pointer.
    */
    void pushAudio (const float* left, const float* right, int numFrames) noexcept;

    /** Any thread but the audio thread. The fields are read one by one, so they may straddle a change. */
    Status getStatus() const;

private:
    // Sender thread only. Where one of these returns false, the connection is of no further use.
    void run() override;
    bool openLink();
    void sendHello();
    bool readStatusLines();
    void handleCompleteLines();
    void applyStatus (const BridgeProtocol::StatusMessage&);
    bool streamFrames();
    void trimBacklog();
    void discardFrames (int numFrames);
    void takePacketFromQueue();
    bool sendAll (const void* bytes, int numBytes);

    bool isLinkOpen() const { return socket != nullptr && socket->isConnected(); }
    bool hasConfigurationChanged() const { return generation != announcedGeneration; }
    juce::String getTrackName() const;
    std::span<float> getSlots (int firstSlot, int numSlots) noexcept;

    juce::AbstractFifo fifo { Backlog::queueCapacityFrames };
    std::vector<float> fifoBuffer;
    std::atomic<int> longestBlock { 0 }; // In frames, since the app began listening.
    std::vector<std::byte> packet;

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> generation { 0 }; // Counts the changes of sampleRate and trackName.
    int announcedGeneration = -1;

    std::unique_ptr<juce::StreamingSocket> socket;
    std::atomic<bool> connected { false }, listening { false }, live { false };

    const juce::String instanceId = juce::Uuid().toDashedString();
    juce::String trackName;
    const juce::String hostName;
    juce::CriticalSection lock; // Guards trackName and room.
    juce::String room;
    juce::MemoryBlock receiveBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BridgeSender)
};
