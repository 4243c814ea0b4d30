// Each line of the output ends with its target. The targets are for a quiet machine.

#include "standin/Audio.h"
#include "standin/StandInHost.h"
#include "standin/Wait.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <map>
#include <set>

namespace
{

using Clock = std::chrono::steady_clock;
using Source = StandInHost::Source;

constexpr int sampleRate = 48000;

double toSeconds (Clock::duration duration)
{
    return std::chrono::duration<double> (duration).count();
}

template <typename Function>
double measureSeconds (Function&& function)
{
    const auto start = Clock::now();
    function();
    return toSeconds (Clock::now() - start);
}

// Sorts a copy, so the caller's list keeps its order. The index rounds down: of 3000 values, 99
// percent picks number 2999 * 99 / 100 = 2969, counted from 0, and 100 percent picks the largest.
// An empty list makes at() throw.
double getPercentile (std::vector<double> values, size_t percent)
{
    std::ranges::sort (values);
    return values.at ((values.size() - 1) * percent / 100);
}

// A failure ends the whole run, not just one benchmark: the exception travels up to main, which
// prints it and returns 1.
void require (bool condition, const char* failure)
{
    if (! condition)
        throw std::runtime_error (failure);
}

juce::AudioBuffer<float> makeNoise (int numFrames)
{
    juce::AudioBuffer<float> noise (2, numFrames);
    // The fixed seed gives the same samples in each run. In the loop, index 5 lands in channel 1,
    // frame 2.
    juce::Random random (1);

    for (int i = 0; i < 2 * numFrames; ++i)
        noise.setSample (i % 2, i / 2, random.nextFloat() - 0.5f);

    return noise;
}

StandInApp::Link& startStreaming (StandInHost& host, StandInApp& app, int blockSize)
{
    require (host.initialise ({ sampleRate, blockSize }), "The plug-in refused stereo");
    // Listening has to be on, because the sender drops frames instead of queueing them while the
    // app doesn't listen.
    return host.connectTo (app, { .listening = true, .live = true, .room = "Friday rehearsal" });
}

//==============================================================================
float interleaveAndFindPeak (const juce::AudioBuffer<float>& block, float* frames)
{
    // The yardstick for processBlock: the same interleaving and a peak search, without a queue or
    // a second thread. The caller provides room for two floats per frame.
    const auto* left = block.getReadPointer (0);
    const auto* right = block.getReadPointer (1);

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }

    return block.getMagnitude (0, block.getNumSamples());
}

/** Each block arrives before the next is timed: into a full queue, processBlock would have nothing to copy.

    Only our side has a reader on another core to take its memory back from, so the ratio depends on
    whether the two threads share a cache. Running this under taskset shows how much.
*/
void processBlock (benchmark::State& state)
{
    // 512 * 128 = 65536 frames, as many as the sender's queue holds, so the bare copy walks
    // through as much memory as the real one.
    constexpr size_t blockSize = 512, blocksPerRing = 128;
    StandInApp app;
    StandInHost host (Source::processor);
    auto& link = startStreaming (host, app, blockSize);

    auto block = makeNoise (blockSize);
    juce::MidiBuffer midi;
    std::vector<float> ring (2 * blockSize * blocksPerRing);
    std::vector<double> ours, bare;

    const auto runOurs = [&] { host.getPlugin().processBlock (block, midi); };
    const auto runBare = [&]
    {
        // The number of results so far picks the block to write, wrapping at the end of the ring:
        // with 130 results it is block 2, which starts at float 2048.
        auto* slots = &ring[2 * blockSize * (bare.size() % blocksPerRing)];
        benchmark::DoNotOptimize (interleaveAndFindPeak (block, slots));
    };

    for (auto _ : state)
    {
        // Warms the cache for both alike: a host hands over a block that it has just worked on.
        benchmark::DoNotOptimize (block.getMagnitude (0, blockSize));
        ours.push_back (measureSeconds (runOurs));
        bare.push_back (measureSeconds (runBare));

        // Only our own time goes into the benchmark's main figure. The bare time shows up in the
        // counters alone.
        state.SetIterationTime (ours.back());
        // The wait tests for exactly one block, so the recording has to be taken before the next
        // block is sent.
        require (waitUntil ([&] { return link.getNumFrames() == blockSize; }), "A block was lost");
        link.takeRecording();
    }

    state.counters["median_ns"] = getPercentile (ours, 50) * 1.0e9;
    state.counters["bare_median_ns"] = getPercentile (bare, 50) * 1.0e9;
    state.counters["ratio"] = getPercentile (ours, 50) / getPercentile (bare, 50);
    state.SetLabel ("target: ratio at most 1.5");
}

//==============================================================================
constexpr int latencyBlockSize = 128;

/** Sends blocks at the pace of a sound card, and times each one until the app has all of it. */
void measureLatency (benchmark::State& state, StandInApp::Link& link, const std::function<void()>& sendBlock)
{
    BlockClock clock (sampleRate, latencyBlockSize);
    std::vector<double> latencies;

    for (auto _ : state)
    {
        clock.waitForNextBlock();
        // Started after the wait for the block's turn but before the send, so the cost of sending
        // counts as latency.
        const auto start = Clock::now();
        sendBlock();

        require (waitUntil ([&] { return link.getNumFrames() == latencyBlockSize; }), "A block was lost");
        // Uses the arrival time stored with the last packet, not the current time, so a delay in
        // noticing the packet here doesn't count.
        latencies.push_back (toSeconds (link.takeRecording().packets.back().arrival - start));
        state.SetIterationTime (latencies.back());
    }

    state.counters["median_us"] = getPercentile (latencies, 50) * 1.0e6;
    state.counters["p99_us"] = getPercentile (latencies, 99) * 1.0e6;
}

void renderToArrival (benchmark::State& state)
{
    StandInApp app;
    StandInHost host (Source::bundle);
    auto block = makeNoise (latencyBlockSize);

    measureLatency (state, startStreaming (host, app, latencyBlockSize), [&] { host.render (block); });
    state.SetLabel ("target: median under 700 us, p99 under 1500 us");
}

// Runs the same loop with a plain socket in place of the plug-in. It shows how much of
// renderToArrival's latency belongs to the loopback connection itself, so it has no target.
void bareLoopbackWrite (benchmark::State& state)
{
    StandInApp app;
    juce::StreamingSocket socket;
    require (socket.connect ("127.0.0.1", 47811) && socket.write ("hello\n", 6) == 6, "No connection to the app");

    // Laid out as buildPacket does it: the type byte, a four-byte little-endian count, then 8
    // bytes for each stereo frame, 1029 in all. The count of 128 fits in its lowest byte, and the
    // remaining bytes are zero. A block size above 255 would need more than one byte here.
    const std::array<uint8_t, 5 + 8 * latencyBlockSize> packet { 'A', latencyBlockSize };
    measureLatency (state, app.waitForLink (0), [&] { socket.write (packet.data(), (int) packet.size()); });
}

//==============================================================================
/** Measures the CPU time of the threads that start between its construction and adoptNewThreads(). */
class NewThreadsMeter
{
public:
    // Call this once the threads of interest run and before others start. The zeros are
    // placeholders until start() takes the real readings.
    void adoptNewThreads()
    {
        for (const auto& thread : listThreads())
            if (! oldThreads.contains (thread))
                secondsAtStart[thread] = 0.0;
    }

    // Needs adoptNewThreads() first: with no threads adopted, getPercentsOfACore() returns an
    // empty list, on which getPercentile throws.
    void start()
    {
        startTime = Clock::now();

        for (auto& [thread, seconds] : secondsAtStart)
            seconds = getCpuSeconds (thread);
    }

    // The threads must still be running, since their counters are read again here. A thread that
    // used 0.2 s of CPU time in 10 s counts as 2 percent.
    std::vector<double> getPercentsOfACore() const
    {
        std::vector<double> percents;

        for (const auto& [thread, seconds] : secondsAtStart)
            percents.push_back (100.0 * (getCpuSeconds (thread) - seconds) / toSeconds (Clock::now() - startTime));

        return percents;
    }

private:
    static std::set<std::filesystem::path> listThreads()
    {
        // Linux keeps one directory per thread here. The empty braces stand for the end iterator.
        return { std::filesystem::directory_iterator ("/proc/self/task"), {} };
    }

    static double getCpuSeconds (const std::filesystem::path& thread)
    {
        // The first number in schedstat is the time spent on a CPU, in nanoseconds. If the file
        // can't be opened, the zero stays.
        double nanoseconds = 0.0;
        std::ifstream (thread / "schedstat") >> nanoseconds;
        return nanoseconds * 1.0e-9;
    }

    const std::set<std::filesystem::path> oldThreads = listThreads();
    std::map<std::filesystem::path, double> secondsAtStart;
    Clock::time_point startTime;
};

double getResidentKiB()
{
    // Gives free heap pages back to the system first, so that memory already released doesn't
    // count as resident.
    malloc_trim (0);
    double totalPages = 0.0, residentPages = 0.0;
    // The second number in statm is the resident size in pages. With pages of 4096 bytes, 256 of
    // them make 1024 KiB.
    std::ifstream ("/proc/self/statm") >> totalPages >> residentPages;
    return residentPages * juce::SystemStats::getPageSize() / 1024.0;
}

// The link stays null until the instance is connected, and takeArrivals() dereferences it
// unchecked, so connect every instance before calling that.
struct Instance
{
    StandInHost host { Source::processor };
    StandInApp::Link* link = nullptr;
};

void renderAll (std::vector<Instance>& instances, juce::AudioBuffer<float>& block)
{
    for (auto& instance : instances)
        instance.host.render (block);
}

size_t takeArrivals (std::vector<Instance>& instances)
{
    size_t numFrames = 0;

    for (auto& instance : instances)
        numFrames += instance.link->takeRecording().frames.size();

    return numFrames;
}

/** The memory includes the stand-in app's thread for each instance, so it errs on the high side. */
void sixtyFourInstances (benchmark::State& state)
{
    constexpr size_t numInstances = 64, blockSize = 512;
    const StandInHost uncounted (Source::processor); // Starts what JUCE shares among instances.
    const auto memoryBefore = getResidentKiB();

    // The order of these steps decides which threads are measured. The meter lists the existing
    // threads first, the instances then start their senders, and the app comes only after the
    // adoption, so its own threads stay out of the CPU figures.
    NewThreadsMeter senders;
    std::vector<Instance> instances (numInstances);
    senders.adoptNewThreads();
    StandInApp app;

    for (int i = 0; auto& instance : instances)
    {
        // Named before the connection is made, because a new track name makes the sender drop its
        // link and open another.
        instance.host.nameTrack ("Track " + juce::String (++i));
        instance.link = &startStreaming (instance.host, app, blockSize);
    }

    auto block = makeNoise (blockSize);
    BlockClock clock (sampleRate, blockSize);
    size_t numMissing = 0;
    senders.start();

    for (auto _ : state)
    {
        clock.waitForNextBlock();
        state.SetIterationTime (measureSeconds ([&] { renderAll (instances, block); }));
        // Each round adds 64 * 512 = 32768 frames before it subtracts the arrivals, which keeps
        // the unsigned count from wrapping. Frames still on their way are carried over to a later
        // round.
        numMissing += numInstances * blockSize;
        numMissing -= takeArrivals (instances);
    }

    // Read before the final wait, whose idle time would lower the percentages.
    const auto cpuPercents = senders.getPercentsOfACore();
    // Gives the last frames up to a second to arrive. The result can be ignored, because whatever
    // is still missing is reported as frames_lost.
    std::ignore = waitUntil ([&] { return (numMissing -= takeArrivals (instances)) == 0; }, std::chrono::seconds (1));

    state.counters["frames_lost"] = (double) numMissing;
    state.counters["KiB_each"] = (getResidentKiB() - memoryBefore) / numInstances;
    state.counters["median_sender_cpu_percent"] = getPercentile (cpuPercents, 50);
    state.counters["worst_sender_cpu_percent"] = getPercentile (cpuPercents, 100);
    state.SetLabel ("target: no frame lost, under 1024 KiB each");
}

//==============================================================================
enum class App
{
    absent,
    listening,
    flooding
};

/** The hardest work for the parser: short lines that fail, and a longest line full of different keys. */
std::string makeFlood()
{
    std::string failingLines, keys;

    // The last key overshoots 65000 characters by a few at most, so the long line stays below
    // maxLineBytes. It is therefore parsed in full instead of being refused for its length.
    for (int i = 0; keys.size() < 65000; ++i)
    {
        failingLines += "{x}\n";
        keys += "\"" + std::to_string (i) + "\":0,";
    }

    return failingLines + "{" + keys + "}\n";
}

void closeInstance (benchmark::State& state, App behaviour)
{
    std::vector<double> times;

    for (auto _ : state)
    {
        const auto app = behaviour == App::absent ? nullptr : std::make_unique<StandInApp>();
        // Declared between the app and the host, so on leaving the scope it is joined while the
        // app still exists.
        std::jthread flood;
        auto host = std::make_unique<StandInHost> (Source::processor);

        // The call in the if's initialiser connects the host for listening and flooding alike; the
        // condition only decides on the flood. Without an app, the sender is left to its
        // connection attempts.
        if (app != nullptr)
            if (auto& link = startStreaming (*host, *app, 512); behaviour == App::flooding)
                flood = link.flood (makeFlood());

        // Each close comes at another point of the sender's pause, or of the flood.
        juce::Thread::sleep (5 * (int) times.size());
        // Only the host's destruction is timed. The sleep before it grows by 5 ms per round, from
        // 0 to 95 ms over 20 rounds.
        times.push_back (measureSeconds ([&] { host.reset(); }));
        state.SetIterationTime (times.back());
    }

    state.counters["worst_ms"] = getPercentile (times, 100) * 1.0e3;
    state.SetLabel ("target: under 50 ms");
}

//==============================================================================
void repaint (benchmark::State& state)
{
    StandInApp app;
    StandInHost host (Source::processor);
    startStreaming (host, app, 512);
    auto& editor = host.openView();

    // Some ticks with audio, so that the card is live and the meter filled.
    const auto playing = host.play (makeNoise (sampleRate));
    // The editor's 33 ms timer fires only while messages are dispatched, so 250 ms gives about
    // seven ticks. The painting below then shows the state of the last tick, as no more messages
    // are dispatched.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    // The noise lasts a second, longer than the dispatch loop, and has to be over before painting
    // is timed.
    playing.wait();

    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), false);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    state.SetLabel ("target: under 3.3 ms");
}

} // namespace

// The fixed count matters: otherwise the library would call the function repeatedly with growing
// counts, setup included. Manual time makes it report what SetIterationTime received.
BENCHMARK (processBlock)->UseManualTime()->Iterations (2000);
BENCHMARK (renderToArrival)->UseManualTime()->Iterations (3000)->Unit (benchmark::kMicrosecond);
BENCHMARK (bareLoopbackWrite)->UseManualTime()->Iterations (3000)->Unit (benchmark::kMicrosecond);
BENCHMARK (sixtyFourInstances)->UseManualTime()->Iterations (1000)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (closeInstance, absent, App::absent)
    ->UseManualTime()
    ->Iterations (20)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (closeInstance, listening, App::listening)
    ->UseManualTime()
    ->Iterations (20)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (closeInstance, flooding, App::flooding)
    ->UseManualTime()
    ->Iterations (20)
    ->Unit (benchmark::kMillisecond);
// Has no manual time, so the library times the loop itself and leaves out the setup before it.
BENCHMARK (repaint)->Iterations (1000)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Has to outlive all the benchmarks, since they use JUCE objects, and repaint runs the message
    // loop on this thread.
    const juce::ScopedJuceInitialiser_GUI messageThread;
    benchmark::Initialize (&argc, argv);

    try
    {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
