#include "BridgeSender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace
{

constexpr int connectTimeoutMs = 250;
constexpr int retryPauseMs = 1000;
constexpr int notListeningPollMs = 5;
constexpr int emptyQueuePollMs = 1;
constexpr int stopTimeoutMs = 2000;

constexpr int maxBytesPerRead = 1024;
constexpr int maxReadsPerPass = 4; // A flood from the app must hold up neither the audio nor a stop.

juce::String findHostName()
{
    const juce::String description = juce::PluginHostType().getHostDescription();
    return description.isEmpty() || description == "Unknown" ? "DAW" : description;
}

void switchOn (juce::StreamingSocket& socket, int level, int option)
{
    const int on = 1;
    setsockopt (socket.getRawSocketHandle(), level, option, &on, sizeof (on));
}

// Writing to a broken connection raises SIGPIPE, which would end the host. macOS turns that off for a
// socket; Linux only for a single call, with a flag that JUCE's write can't pass.
void setSocketOptions (juce::StreamingSocket& socket)
{
    switchOn (socket, IPPROTO_TCP, TCP_NODELAY);
#ifdef SO_NOSIGPIPE
    switchOn (socket, SOL_SOCKET, SO_NOSIGPIPE);
#endif
}

int writeWithoutSignal (juce::StreamingSocket& socket, const void* bytes, int numBytes)
{
#ifdef SO_NOSIGPIPE
    return socket.write (bytes, numBytes);
#else
    return (int) send (socket.getRawSocketHandle(), bytes, (size_t) numBytes, MSG_NOSIGNAL);
#endif
}

void interleave (const float* left, const float* right, std::span<float> frames) noexcept
{
    for (size_t i = 0; i < frames.size() / 2; ++i)
    {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }
}

} // namespace

//==============================================================================
BridgeSender::BridgeSender() : juce::Thread ("Vemora Bridge sender"), hostName (findHostName())
{
    fifoBuffer.resize (Backlog::queueCapacityFrames * BridgeProtocol::numChannels);
    packet.reserve (BridgeProtocol::maxPacketBytes);
    startThread (Priority::high);
}

BridgeSender::~BridgeSender()
{
    stopThread (stopTimeoutMs);
}

void BridgeSender::setSampleRate (double newSampleRate)
{
    if (juce::exactlyEqual (newSampleRate, sampleRate.load()))
        return;

    sampleRate = newSampleRate;
    ++generation;
}

void BridgeSender::setTrackName (const juce::String& newTrackName)
{
    {
        const juce::ScopedLock scopedLock (lock);

        if (newTrackName == trackName)
            return;

        trackName = newTrackName;
    }

    ++generation;
}

void BridgeSender::pushAudio (const float* left, const float* right, int numFrames) noexcept
{
    if (! connected.load (std::memory_order_relaxed) || ! listening.load (std::memory_order_relaxed))
        return;

    // Noted before the frames are queued, so whoever sees them also sees their block's length.
    if (numFrames > longestBlock)
        longestBlock = numFrames;

    const auto slots = fifo.write (numFrames);
    interleave (left, right, getSlots (slots.startIndex1, slots.blockSize1));
    interleave (left + slots.blockSize1, right + slots.blockSize1, getSlots (slots.startIndex2, slots.blockSize2));
}

BridgeSender::Status BridgeSender::getStatus() const
{
    Status status { connected, listening, live, {}, sampleRate };

    const juce::ScopedLock scopedLock (lock);
    status.room = room;
    return status;
}

juce::String BridgeSender::getTrackName() const
{
    const juce::ScopedLock scopedLock (lock);
    return trackName;
}

std::span<float> BridgeSender::getSlots (int firstSlot, int numSlots) noexcept
{
    return std::span (fifoBuffer)
        .subspan ((size_t) firstSlot * BridgeProtocol::numChannels, (size_t) numSlots * BridgeProtocol::numChannels);
}

//==============================================================================
void BridgeSender::run()
{
    while (! threadShouldExit())
    {
        if (! isLinkOpen() && ! openLink())
            wait (retryPauseMs);
        else if (hasConfigurationChanged() || ! readStatusLines() || ! streamFrames())
            socket.reset();
    }

    socket.reset();
}

bool BridgeSender::openLink()
{
    connected = false;
    listening = false;
    live = false;
    receiveBuffer.reset();
    socket = std::make_unique<juce::StreamingSocket>();

    if (! socket->connect (BridgeProtocol::appAddress, BridgeProtocol::appPort, connectTimeoutMs))
    {
        socket.reset();
        return false;
    }

    setSocketOptions (*socket);
    sendHello();
    connected = true;
    return true;
}

void BridgeSender::sendHello()
{
    // Taken before the values it covers, so a change in between costs a reconnect instead of going unnoticed.
    announcedGeneration = generation;

    const auto hello = BridgeProtocol::formatHello ({ instanceId, hostName, getTrackName(), sampleRate });

    // If this fails, the next read finds the connection broken.
    sendAll (hello.toRawUTF8(), (int) hello.getNumBytesAsUTF8());
}

//==============================================================================
bool BridgeSender::readStatusLines()
{
    for (int i = 0; i < maxReadsPerPass && socket->waitUntilReady (true, 0) == 1; ++i)
    {
        // This read leaves the socket non-blocking, so an app that stalls makes a write fail rather than wait.
        char bytes[maxBytesPerRead];
        const auto numRead = socket->read (bytes, maxBytesPerRead, false);

        if (numRead <= 0)
            return false;

        receiveBuffer.append (bytes, (size_t) numRead);
    }

    handleCompleteLines();
    return true;
}

void BridgeSender::handleCompleteLines()
{
    const std::string_view received (receiveBuffer.begin(), receiveBuffer.getSize());
    size_t start = 0;

    for (size_t end; (end = received.find (BridgeProtocol::lineEnd, start)) != received.npos; start = end + 1)
        if (const auto message = BridgeProtocol::parseStatus (received.substr (start, end - start)))
            applyStatus (*message);

    // JUCE pools every key it parses and sweeps only twice a minute; a flood of new keys would swamp the pool.
    if (start > 0)
        juce::StringPool::getGlobalPool().garbageCollect();

    receiveBuffer.removeSection (0, start);

    // Of an overlong line, just enough is kept for it to be refused when its end arrives.
    receiveBuffer.setSize (std::min (receiveBuffer.getSize(), BridgeProtocol::maxLineBytes + 1));
}

void BridgeSender::applyStatus (const BridgeProtocol::StatusMessage& message)
{
    if (message.listening && ! listening)
    {
        // Not fifo.reset(): that moves the write index under a push that may still be in progress.
        discardFrames (fifo.getNumReady());
        longestBlock = 0;
    }

    listening = message.listening;
    live = message.live;

    const juce::ScopedLock scopedLock (lock);
    room = message.room;
}

//==============================================================================
bool BridgeSender::streamFrames()
{
    if (! listening)
    {
        discardFrames (fifo.getNumReady());
        wait (notListeningPollMs);
        return true;
    }

    if (fifo.getNumReady() == 0)
    {
        wait (emptyQueuePollMs);
        return true;
    }

    trimBacklog();
    takePacketFromQueue();
    return sendAll (packet.data(), (int) packet.size());
}

void BridgeSender::trimBacklog()
{
    const auto numWaiting = fifo.getNumReady(); // Before longestBlock is read, so that it covers all of these.
    discardFrames (Backlog::getNumFramesToDrop (numWaiting, sampleRate, longestBlock));
}

void BridgeSender::discardFrames (int numFrames)
{
    fifo.finishedRead (numFrames);
}

void BridgeSender::takePacketFromQueue()
{
    const auto slots = fifo.read (BridgeProtocol::maxFramesPerPacket);

    BridgeProtocol::buildPacket (packet, getSlots (slots.startIndex1, slots.blockSize1),
                                 getSlots (slots.startIndex2, slots.blockSize2));
}

bool BridgeSender::sendAll (const void* bytes, int numBytes)
{
    for (int numSent = 0; numSent < numBytes;)
    {
        const auto numWritten =
            writeWithoutSignal (*socket, juce::addBytesToPointer (bytes, numSent), numBytes - numSent);

        if (numWritten <= 0)
            return false;

        numSent += numWritten;
    }

    return true;
}
