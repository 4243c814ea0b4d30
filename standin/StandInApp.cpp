/*
 * Runs a TCP server on the loopback port and keeps what each connection sends. One thread accepts
 * connections and builds a Link for each; the link's own thread then reads one hello line and
 * after it audio packets, until the connection ends, a packet is malformed or the link hangs up.
 * Other threads look at the results through getters that share a mutex with the reader. Closing
 * goes the same way at both levels: wake the blocked thread, join it, then close the descriptor.
 */
#include "StandInApp.h"

#include "Wait.h"

#include <array>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

constexpr uint16_t port = 47811;
constexpr size_t maxFramesPerPacket = 2048;
constexpr size_t bytesPerFrame = 8;

template <typename Value>
void setOption (int handle, int level, int option, Value value)
{
    setsockopt (handle, level, option, &value, sizeof (value));
}

int startListening()
{
    const sockaddr_in address { AF_INET, htons (port), { htonl (INADDR_LOOPBACK) }, {} };
    const auto handle = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets the port be bound again while connections of an earlier run still linger in TIME_WAIT.
    setOption (handle, SOL_SOCKET, SO_REUSEADDR, 1);

    if (bind (handle, (const sockaddr*) &address, sizeof (address)) == 0 && listen (handle, SOMAXCONN) == 0)
        return handle;

    // Saved first, because close may overwrite errno.
    const auto error = errno;
    close (handle);

    if (error == EADDRINUSE)
        throw std::runtime_error ("Port 47811 is taken: is the Vemora Bridge app, a demo or a test running?");

    throw std::system_error (error, std::generic_category(), "Can't listen on port 47811");
}

uint32_t readLittleEndian (const uint8_t* bytes)
{
    // The casts keep a high byte from being shifted into the sign bit of an int. The bytes 00 00
    // 80 3f give 0x3f800000, the bits of 1.0f.
    return bytes[0] | (uint32_t) bytes[1] << 8 | (uint32_t) bytes[2] << 16 | (uint32_t) bytes[3] << 24;
}

} // namespace

//==============================================================================
StandInApp::Link::Link (int socketHandle) : handle (socketHandle)
{
    setOption (handle, IPPROTO_TCP, TCP_NODELAY, 1);
}

StandInApp::Link::~Link()
{
    hangUp();
}

std::string StandInApp::Link::getHello() const
{
    const std::scoped_lock lock (mutex);
    return hello;
}

size_t StandInApp::Link::getNumFrames() const
{
    const std::scoped_lock lock (mutex);
    return recording.frames.size();
}

StandInApp::Recording StandInApp::Link::takeRecording()
{
    const std::scoped_lock lock (mutex);
    return std::exchange (recording, {});
}

bool StandInApp::Link::send (std::string_view bytes)
{
    // A part sent counts as a failure too. MSG_NOSIGNAL turns a write to a dead connection into an
    // error instead of a SIGPIPE that would end the process.
    return ::send (handle, bytes.data(), bytes.size(), MSG_NOSIGNAL) == std::ssize (bytes);
}

bool StandInApp::Link::sendStatus (const Status& status)
{
    return send (formatStatus (status));
}

std::jthread StandInApp::Link::flood (std::string bytes)
{
    const auto sendUntilClosed = [this, bytes]
    {
        while (send (bytes))
            continue;
    };

    return std::jthread (sendUntilClosed);
}

void StandInApp::Link::setStalled (bool shouldStall)
{
    stalled = shouldStall;
    stalled.notify_all();
}

void StandInApp::Link::hangUp()
{
    // Only the first call does the work, so the destructor may follow a kill or an earlier hangUp.
    if (hangingUp.exchange (true))
        return;

    // A stalled reader sleeps on this flag and could not be joined.
    setStalled (false);
    shutdown (handle, SHUT_RD); // Wakes the reader, and tells the other side nothing yet.
    reader.join();
    close (std::exchange (handle, -1));
}

void StandInApp::Link::kill()
{
    // A linger time of zero makes close send a reset in place of an orderly end.
    setOption (handle, SOL_SOCKET, SO_LINGER, linger { 1, 0 });
    hangUp();
}

void StandInApp::Link::readUntilClosed()
{
    if (readHello())
        while (readPacket())
            stalled.wait (true);

    open = false;
}

bool StandInApp::Link::readHello()
{
    std::string line;

    // Reads single bytes so as to take nothing of the packet behind the line. The loop's step
    // appends the line end too before the loop stops.
    for (uint8_t byte = 0; byte != '\n'; line += (char) byte)
        if (! readExactly ({ &byte, 1 }))
            return false;

    const std::scoped_lock lock (mutex);
    hello = line;
    return true;
}

bool StandInApp::Link::readPacket()
{
    std::array<uint8_t, 5> header;

    if (! readExactly (header))
        return false;

    const size_t numFrames = readLittleEndian (&header[1]);
    // Checked before the body is read, since numFrames sizes the span over a fixed array. The
    // header 41 02 00 00 00 announces two frames, so 16 bytes follow.
    garbled = header[0] != 'A' || numFrames < 1 || numFrames > maxFramesPerPacket;

    std::array<uint8_t, maxFramesPerPacket * bytesPerFrame> body;

    if (garbled || ! readExactly ({ body.data(), numFrames * bytesPerFrame }))
        return false;

    const std::scoped_lock lock (mutex);
    recording.packets.push_back ({ numFrames, std::chrono::steady_clock::now() });

    for (size_t offset = 0; offset < numFrames * bytesPerFrame; offset += bytesPerFrame)
        recording.frames.push_back ({ readLittleEndian (&body[offset]), readLittleEndian (&body[offset + 4]) });

    return true;
}

bool StandInApp::Link::readExactly (std::span<uint8_t> bytes)
{
    // recv may return fewer bytes than asked for. hangingUp ends the loop even while received
    // bytes are still waiting.
    while (! bytes.empty() && ! hangingUp)
    {
        const auto numRead = recv (handle, bytes.data(), bytes.size(), 0);

        if (numRead <= 0)
            return false;

        bytes = bytes.subspan ((size_t) numRead);
    }

    return bytes.empty();
}

//==============================================================================
StandInApp::StandInApp() : listener (startListening()) {}

StandInApp::~StandInApp()
{
    // Makes the blocked accept4 fail, which ends the acceptor's loop. After the join, no link can
    // be added while the deque is destroyed.
    shutdown (listener, SHUT_RDWR);
    acceptor.join();
    close (listener);
}

size_t StandInApp::getNumLinks() const
{
    const std::scoped_lock lock (mutex);
    return links.size();
}

StandInApp::Link& StandInApp::getLink (size_t index)
{
    const std::scoped_lock lock (mutex);
    // The reference stays valid after the unlock, because a deque doesn't move its elements when
    // it grows at the end.
    return links.at (index);
}

StandInApp::Link& StandInApp::waitForLink (size_t index)
{
    if (! waitUntil ([&] { return index < getNumLinks() && ! getLink (index).getHello().empty(); }))
        throw std::runtime_error ("No hello arrived on connection " + std::to_string (index));

    return getLink (index);
}

StandInApp::Link* StandInApp::findLink (std::string_view textInHello)
{
    const std::scoped_lock lock (mutex);

    for (auto link = links.rbegin(); link != links.rend(); ++link)
        if (link->isOpen() && link->getHello().find (textInHello) != std::string::npos)
            return &*link;

    return nullptr;
}

std::string StandInApp::formatStatus (const Status& status)
{
    const auto toJson = [] (bool flag) { return std::string (flag ? "true" : "false"); };

    return R"({"t": "status", "listening": )" + toJson (status.listening) + R"(, "live": )" + toJson (status.live)
           + R"(, "room": ")" + status.room + "\"}\n";
}

void StandInApp::acceptUntilClosed()
{
    for (int handle; (handle = accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
    {
        const std::scoped_lock lock (mutex);
        links.emplace_back (handle);
    }
}
