#include "processor/ParameterIds.h"
#include "processor/ProcessorFixture.h"

#include "common/AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
/** A processor in NATURAL at the given rate, fed in host blocks of `block` samples. */
struct NaturalRig
{
    VarnProcessor processor;
    int block;

    NaturalRig (double rate, int hostBlock = 1024)
        : block (hostBlock)
    {
        processor.prepareToPlay (rate, block);
        setPlain (processor, ParameterIds::engine, (float) EngineType::natural);
    }

    std::vector<float> run (const std::vector<float>& input)
    {
        auto buffer = makeBuffer (input, input);
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += block)
        {
            const int n = std::min (block, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), 2, start, n);
            processor.processBlock (piece, midi);
        }

        // Both sides carry voice A when the width is 0.
        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (1);
        EXPECT_TRUE (std::equal (left, left + buffer.getNumSamples(), right));
        return { left, left + buffer.getNumSamples() };
    }
};
} // namespace

TEST (NaturalPath, DryAndWetLeaveAlignedToTheReportedLatency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Input too quiet to voice passes the voice unchanged, so dry plus wet is twice the input,
        // both delayed by exactly the reported latency.
        {
            NaturalRig rig (rate, 700);
            setPlain (rig.processor, ParameterIds::dry, 100.0f);
            setPlain (rig.processor, ParameterIds::lowcut, 20.0f);
            const int latency = rig.processor.getLatencySamples();

            const auto input = audio::whiteNoise ((int) (0.4 * rate), 0.0015f, 41);
            const auto out = rig.run (input);

            for (size_t k = (size_t) (latency + 0.05 * rate); k < out.size(); ++k)
                ASSERT_NEAR (out[k], 2.0f * input[k - (size_t) latency], 1.0e-8f) << rate << " " << k;
        }

        // A voice that starts after silence starts on both paths at the same sample (the tracker
        // needs two runs to voice it, so its first period passes unshifted).
        for (const auto* path : { "dry", "wet" })
        {
            NaturalRig rig (rate, 700);
            setPlain (rig.processor, ParameterIds::dry, path[0] == 'd' ? 100.0f : 0.0f);
            setPlain (rig.processor, ParameterIds::wet, path[0] == 'w' ? 100.0f : 0.0f);
            const int latency = rig.processor.getLatencySamples();

            const auto onset = (size_t) (0.1 * rate);
            auto input = audio::harmonicTone (180.0, rate, (int) (0.3 * rate));
            std::fill (input.begin(), input.begin() + (std::ptrdiff_t) onset, 0.0f);
            const auto out = rig.run (input);

            size_t first = 0;
            while (first < out.size() && std::abs (out[first]) < 1.0e-4f)
                ++first;
            EXPECT_EQ (first, onset + (size_t) latency + 1) << rate << " " << path;
        }
    }
}
