#include "processor/PresetFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

// A host may save and restore state on one thread while another selects programs, and the editor
// reads the preset name meanwhile. Run under ThreadSanitizer by `make tsan`.
TEST (PresetConcurrency, StateAndProgramChangesOnHostThreadsKeepTheNameWhole)
{
    VarnProcessor processor;
    std::set<juce::String> programNames;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        programNames.insert (processor.getProgramName (i));

    std::atomic<int> running { 2 };

    std::thread programs ([&] {
        for (int i = 0; i < 600; ++i)
            processor.setCurrentProgram (i % 17);
        --running;
    });

    std::thread state ([&] {
        juce::MemoryBlock blob;
        for (int i = 0; i < 300; ++i)
        {
            processor.getStateInformation (blob);
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        }
        --running;
    });

    // The editor's side: copies of the name, each one a whole program name.
    int reads = 0, torn = 0;
    while (running > 0)
    {
        const auto name = processor.presetManager.currentName.get();
        torn += programNames.count (name) == 0 ? 1 : 0;
        ++reads;
    }

    programs.join();
    state.join();

    EXPECT_GT (reads, 0);
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (programNames.count (processor.presetManager.currentName.get()), 1u);
}
