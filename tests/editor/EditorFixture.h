#pragma once

#include "editor/VarnEditor.h"
#include "processor/ParameterIds.h"
#include "processor/VarnProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace editortest
{
/** A harmonic tone (220 Hz and its first seven overtones) through the processor in 512-sample
    blocks, so that both display rings and both peaks hold a signal. */
inline void runTone (VarnProcessor& processor, int blocks, double sampleRate = 48000.0)
{
    processor.setRateAndBufferSizeDetails (sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const double step = 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate;

    for (int b = 0; b < blocks; ++b)
    {
        for (int k = 0; k < 512; ++k)
        {
            float s = 0.0f;
            for (int h = 1; h <= 8; ++h)
                s += 0.25f / (float) h * (float) std::sin (phase * h);
            phase += step;
            buffer.setSample (0, k, s);
            buffer.setSample (1, k, s);
        }
        processor.processBlock (buffer, midi);
    }
}

/** The whole editor painted into a fresh opaque image at its current size. */
inline juce::Image renderEditor (juce::Component& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
    return image;
}
} // namespace editortest
