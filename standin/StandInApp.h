#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

/** A stereo frame as the bits of its two floats, so that NaNs and signed zeros compare exactly. */
struct Frame
{
    uint32_t left = 0, right = 0;

    bool operator== (const Frame&) const = default;
};

using Frames = std::vector<Frame>;

/** The companion app's side of the wire: a real TCP server that records what it is sent.

    It shares no code with the plug-in, so a mistake in the protocol can't cancel itself out.
*/
class StandInApp
{
public:
    struct Status
    {
        bool listening = false;
        bool live = false;
        std::string room {}; /**< Goes between the quotes as it is. */
    };

    struct Packet
    {
        size_t numFrames = 0;
        std::chrono::steady_clock::time_point arrival;
    };

    /** The whole packets of a connection, and their frames in one run. */
    struct Recording
    {
        std::vector<Packet> packets;
        Frames frames;
    };

    /** One connection from one instance. Any thread may call it, but hanging up must not overlap a send. */
    class Link
    {
    public:
        explicit Link (int socketHandle);
        ~Link();

        /** Returns the hello with its line end, or nothing until all of it has arrived. */
        std::string getHello() const;

        size_t getNumFrames() const;

        /** Returns what has arrived, and starts a new recording. */
        Recording takeRecording();

        /** False once either side has ended the connection and reading has stopped. */
        bool isOpen() const { return open; }

        /** True if something other than an audio packet followed the hello. That ends the reading. */
        bool isGarbled() const { return garbled; }

        /** Blocks until the bytes are written. Returns false if the connection has ended. */
        bool send (std::string_view bytes);
        bool sendStatus (const Status&);

        /** Sends the bytes over and over until the instance ends the connection, which joining waits for. */
        std::jthread flood (std::string bytes);

        /** While stalled, the link reads no further packet. */
        void setStalled (bool shouldStall);

        void hangUp();

        /** Resets the connection, as the system does when an app is killed with bytes unread. */
        void kill();

    private:
        void readUntilClosed();
        bool readHello();
        bool readPacket();
        bool readExactly (std::span<uint8_t>);

        int handle;
        std::atomic<bool> open { true }, garbled { false }, stalled { false }, hangingUp { false };
        mutable std::mutex mutex;
        std::string hello;
        Recording recording;
        std::thread reader { &Link::readUntilClosed, this };
    };

    /** Starts listening. Throws, with a plain message, if the port is taken. */
    StandInApp();
    ~StandInApp();

    /** Counts every connection so far, open or not. */
    size_t getNumLinks() const;

    /** Connections are numbered from 0 as they come, and their links last as long as the app. */
    Link& getLink (size_t index);

    /** Returns that connection once its hello has arrived. Throws if it never does. */
    Link& waitForLink (size_t index);

    /** Returns the newest open connection whose hello contains the text, if there is one. */
    Link* findLink (std::string_view textInHello = "hello");

    static std::string formatStatus (const Status&);

private:
    void acceptUntilClosed();

    const int listener;
    mutable std::mutex mutex;
    std::deque<Link> links;
    std::thread acceptor { &StandInApp::acceptUntilClosed, this };
};
