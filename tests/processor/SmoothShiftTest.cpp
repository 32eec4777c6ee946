/*
 * Sends two seconds of a harmonic tone through a processor in blocks of 512 and checks pitch and
 * level of the last second on both channels.
 */
#include "processor/ProcessorFixture.h"

#include "common/AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SmoothShift, DefaultProgramAtSevenSemitonesMovesA220HzToneAFifthUp)
{
    constexpr double rate = 48000.0;
    VarnProcessor processor;
    processor.prepareToPlay (rate, 512);

    // The default program runs the SMOOTH engine in SHIFT.
    ASSERT_EQ (processor.parameters.getRawParameterValue ("engine")->load(), 1.0f);
    ASSERT_EQ (processor.parameters.getRawParameterValue ("mode")->load(), 0.0f);
    setPlain (processor, "pitch", 7.0f);

    const auto tone = audio::harmonicTone (220.0, rate, 2 * (int) rate);
    auto buffer = makeBuffer (tone, tone);
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += 512)
    {
        const int length = juce::jmin (512, buffer.getNumSamples() - start);
        // The block refers to the big buffer's own memory, so the output replaces the input in
        // place. The last of the 188 blocks holds 256 samples.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
    }

    const double expected = 220.0 * std::pow (2.0, 7.0 / 12.0); // 329.6 Hz
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* out = buffer.getReadPointer (ch);
        // Only the second second is measured, well after the latency and the start of the shift.
        const std::vector<float> settled (out + (int) rate, out + 2 * (int) rate);
        const double f0 = audio::peakFrequency (settled, rate, 150.0, 500.0);
        EXPECT_NEAR (audio::centsBetween (f0, expected), 0.0, 3.0) << ch;
        // Without a level floor, a nearly silent output with a faint peak at the right pitch would
        // pass.
        EXPECT_GT (audio::rms (settled), 0.25 * audio::rms (tone)) << ch;
    }
}
