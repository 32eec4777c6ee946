/*
 * Plays two seconds of a 220 Hz harmonic tone through a whole processor, once per engine, and
 * measures the pitch that comes out. Each row gets a fresh processor, so no state carries over
 * from one engine to the next.
 */
#include "processor/ParameterIds.h"
#include "processor/ProcessorFixture.h"

#include "common/AudioMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST (PitchShift, SevenSemitonesUpMoveA220HzToneAFifthUpOnEitherEngine)
{
    struct Row
    {
        int engineType;
        int hostBlock;
    };

    constexpr double rate = 48000.0;
    const auto tone = audio::harmonicTone (220.0, rate, 2 * (int) rate);
    const double expected = 220.0 * std::pow (2.0, 7.0 / 12.0); // 329.6 Hz

    for (const auto& row : { Row { EngineType::natural, 1024 }, Row { EngineType::smooth, 512 } })
    {
        VarnProcessor processor;
        processor.prepareToPlay (rate, row.hostBlock);

        // The default program runs SMOOTH in SHIFT; only the engine and the pitch are changed.
        ASSERT_EQ (processor.parameters.getRawParameterValue (ParameterIds::engine)->load(),
                   (float) EngineType::smooth);
        ASSERT_EQ (processor.parameters.getRawParameterValue (ParameterIds::mode)->load(), (float) VoiceMode::shift);
        setPlain (processor, ParameterIds::engine, (float) row.engineType);
        setPlain (processor, ParameterIds::pitch, 7.0f);

        auto buffer = makeBuffer (tone, tone);
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += row.hostBlock)
        {
            // The last block is shorter when the tone is no multiple of the host block: 96000
            // samples leave 768 after 93 blocks of 1024, and 256 after 187 blocks of 512.
            const int length = std::min (row.hostBlock, buffer.getNumSamples() - start);
            // Refers to the buffer's own samples, so the output replaces the input.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
            processor.processBlock (block, midi);
        }

        // At width 0 both sides carry voice A.
        const float* left = buffer.getReadPointer (0);
        const float* right = buffer.getReadPointer (1);
        EXPECT_TRUE (std::equal (left, left + buffer.getNumSamples(), right)) << row.engineType;

        // The first second is left out as settling time. The search band of 260 to 400 Hz excludes
        // both 220 Hz and 440 Hz.
        const std::vector<float> settled (left + (int) rate, left + 2 * (int) rate);
        EXPECT_NEAR (audio::centsBetween (audio::peakFrequency (settled, rate, 260.0, 400.0), expected), 0.0, 3.0)
            << row.engineType;
        EXPECT_GT (audio::rms (settled), 0.25 * audio::rms (tone)) << row.engineType;
    }
}
