#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

int main (int argc, char** argv)
{
    // Whoever started us may ignore SIGPIPE, which a host need not do.
    std::signal (SIGPIPE, SIG_DFL);

    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI messageThread;
    return RUN_ALL_TESTS();
}
