/*
 * Counts heap allocations made inside processBlock and requires zero, for three combinations of
 * bus layout and buffer channel count. Each combination builds and prepares its own processor,
 * then steps it through the scenes without preparing it again, so a change of engine, mode or
 * character may not allocate during a block. Blocks are 1024 samples, twice the prepared size, so
 * oversized host blocks are covered too.
 */
#include "processor/ProcessorFixture.h"

#include "common/AllocationCounter.h"
#include "common/AudioMeasure.h"

#include <gtest/gtest.h>

namespace
{
struct Setting
{
    const char* id;
    float plain;
};

// Every engine, mode and character path, shifting and not, with the low cut moving between blocks.
const std::vector<std::vector<Setting>> scenes = {
    { { "engine", 1 }, { "mode", 0 }, { "width", 0 } },
    { { "engine", 1 }, { "mode", 1 }, { "width", 60 }, { "lowcut", 250 } },
    { { "engine", 1 }, { "mode", 2 }, { "pitch", 5 }, { "formant", 3 }, { "link", 1 }, { "lowcut", 20 } },
    { { "engine", 0 }, { "mode", 0 }, { "width", 0 }, { "lowcut", 400 } },
    { { "engine", 0 }, { "mode", 1 }, { "width", 40 }, { "pitch", -7 } },
    { { "engine", 0 }, { "mode", 2 }, { "formant", -4 }, { "lowcut", 90 } },
    { { "engine", 1 }, { "character", 5 }, { "mode", 0 } },
    { { "engine", 0 }, { "character", 5 }, { "mode", 2 }, { "output", 6 } },
    { { "engine", 1 }, { "character", 0 }, { "glide", 0 }, { "pitch", 12 }, { "lowcut", 600 } },
    { { "engine", 1 }, { "mode", 0 }, { "width", 0 }, { "pitch", -5 }, { "formant", 2 } },
};
} // namespace

TEST (RealtimeSafety, ProcessBlockAllocatesNothingAfterPrepare)
{
    if (! AllocationCounter::available())
        GTEST_SKIP() << "a sanitizer owns malloc in this build";

    using Set = juce::AudioChannelSet;
    // Each layout with the buffer a host hands over; one channel where a host sends fewer.
    const struct
    {
        Set in, out;
        int bufferChannels;
    } layouts[] = {
        { Set::stereo(), Set::stereo(), 2 },
        { Set::mono(), Set::stereo(), 2 },
        { Set::stereo(), Set::stereo(), 1 },
    };

    const auto signal = audio::harmonicTone (180.0, 48000.0, 48000);
    juce::MidiBuffer midi;

    for (const auto& [in, out, bufferChannels] : layouts)
    {
        VarnProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (48000.0, 512);

        const auto what = in.getDescription() + " in, " + out.getDescription() + " out, "
                          + juce::String (bufferChannels) + " channels";
        juce::AudioBuffer<float> buffer (bufferChannels, 1024);
        size_t position = 0;

        for (const auto& scene : scenes)
        {
            // A scene changes just the parameters it lists; the rest carry over from earlier
            // scenes on the same processor. The fourth scene, for example, still runs with the
            // third one's pitch of 5.
            for (const auto& s : scene)
                setPlain (processor, s.id, s.plain);

            // Long enough for voice B to warm up and for every voice to run full frames.
            for (int block = 0; block < 12; ++block)
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.copyFrom (ch, 0, signal.data() + position, 1024);
                // Wraps below 48000 - 1024 = 46976, so copying 1024 samples from position never
                // reads past the end of the signal.
                position = (position + 1024) % (signal.size() - 1024);

                // Constructed after the parameters and input are written, so their own allocations
                // stay out of the count.
                AllocationCounter counter;
                processor.processBlock (buffer, midi);
                // The scene number comes from subtracting addresses, so scene has to stay a
                // reference into scenes.
                ASSERT_EQ (counter.count(), 0) << what << ", scene " << (&scene - scenes.data()) << " block " << block;
            }
        }
    }
}
