#include "processor/PresetFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

// A host may save and restore state on one thread while another selects programs and its audio
// thread processes blocks, and the editor reads the preset name meanwhile. Run under
// ThreadSanitizer by `make tsan`.
TEST (PresetConcurrency, StateAndProgramChangesOnHostThreadsKeepTheNameWhole)
{
    VarnProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::set<juce::String> programNames;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        programNames.insert (processor.getProgramName (i));

    std::atomic<int> running { 2 };
    std::atomic<bool> audioRunning { true };

    // The audio thread: blocks of a tone, checked as they come, until the host threads are done.
    int blocks = 0, badSamples = 0;
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (audioRunning || blocks < 8)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 512; ++k)
                    buffer.setSample (ch, k, 0.5f * std::sin (0.03f * (float) (blocks * 512 + k)));
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 512; ++k)
                    badSamples +=
                        std::isfinite (buffer.getSample (ch, k)) && std::abs (buffer.getSample (ch, k)) <= 4.0f ? 0 : 1;
            ++blocks;
        }
    });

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
    audioRunning = false;
    audio.join();

    EXPECT_GE (blocks, 8);
    EXPECT_EQ (badSamples, 0);

    // The next block takes the values the host threads left behind.
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    const auto plain = [&processor] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    EXPECT_EQ (processor.engine.settings.mode, juce::roundToInt (plain ("mode")));
    EXPECT_EQ (processor.engine.settings.pitchSemitones, std::round (plain ("pitch")));
    EXPECT_EQ (processor.engine.settings.width, plain ("width") * 0.01f);
    EXPECT_EQ (processor.engine.settings.wet, plain ("wet") * 0.01f);
    EXPECT_EQ (processor.engine.settings.robot, juce::roundToInt (plain ("character")) == 5);

    EXPECT_GT (reads, 0);
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (programNames.count (processor.presetManager.currentName.get()), 1u);
}
