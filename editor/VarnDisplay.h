#pragma once

#include "processor/VarnProcessor.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

/** The spectrum view: input and output levels in 120 log bands from 80 Hz to 10 kHz, with grid,
    labels, output bars, the dashed input curve, the glowing output curve and a legend. Takes no
    mouse input. Message thread only; reads the processor's display feed without a lock. */
class VarnDisplay : public juce::Component
{
public:
    static constexpr int numBands = 120;
    static constexpr float floorDb = -90.0f;

    explicit VarnDisplay (VarnProcessor& processorToUse);
    ~VarnDisplay() override;

    void paint (juce::Graphics& g) override;

    /** One analysis pass: a Hann-windowed 2048-point FFT of the newest 2048 samples of the ring
        (DisplayBuffer::ringSize floats, indexed by the display feed's write counter), reduced to
        band levels in dB and blended into spectrum (at least numBands entries): 0.35 new, 0.65 old. */
    void analyseSpectrum (const std::atomic<float>* ring, std::vector<float>& spectrum);

private:
    VarnProcessor& processor;
    juce::dsp::FFT fft;
    std::vector<float> fftBuffer; // twice the FFT size: the work area of one pass
    std::vector<float> window;    // the periodic Hann window, computed once

public:
    std::vector<float> inputSpectrum;  // dB per band, delayed dry input
    std::vector<float> outputSpectrum; // dB per band, output

private:
    friend struct VarnDisplayProbe;

    /** Levels averaged as amplitudes over 13 bands with triangular weights; v is left unchanged. */
    static std::vector<float> smoothSpectrum (const std::vector<float>& v);

    /** Plot area of a view of the given size: 2 px off the sides, 26 off the top, 30 off the bottom. */
    static juce::Rectangle<float> plotArea (float width, float height);
    static float xForFrequency (juce::Rectangle<float> plot, float frequency);
    /** The centre of band i. */
    static float xForBin (juce::Rectangle<float> plot, int band);
    /** The 60 dB window whose top (at 92 % of the plot height) is top; levels outside are clamped. */
    static float yForLevel (juce::Rectangle<float> plot, float top, float level);
    /** An open path through every band centre at its level. */
    static juce::Path buildCurvePath (juce::Rectangle<float> plot, float top, const std::vector<float>& v);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnDisplay)
};
