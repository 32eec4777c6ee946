#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <memory>
#include <vector>

/** SmoothVoice's arithmetic written out literally, on juce::dsp::FFT's complex transforms and the
    standard library's functions: the reference the fast voice is held to. Test use only.
*/
class SmoothVoiceReference
{
public:
    static constexpr int latency = 2048;
    static constexpr int fftOrder = 11;
    static constexpr int frameSize = 1 << fftOrder; // N
    static constexpr int hopSize = 256;             // H
    static constexpr int numBins = frameSize / 2 + 1;

    SmoothVoiceReference() = default;

    /** Makes the transform, the window and every array for the rate, then resets.
        Allocates; never call from the audio thread. */
    void prepare (double sampleRate);

    /** Clears the signal history: the output is silent for the next 2048 samples. Allocates nothing. */
    void reset() noexcept;

    /** One input sample in, one output sample out; every 256th call runs a whole frame. */
    float processSample (float input) noexcept;

    double pitchTarget = 1.0;   // written by the engine each chunk, 0.25 to 4; taken over at the next frame
    double formantTarget = 1.0; // written by the engine each chunk, 0.5 to 2; taken over at the next frame

private:
    friend struct SmoothVoiceProbe;

    void processFrame() noexcept;
    void computeEnvelope() noexcept;

    double sampleRate = 48000.0;
    double pitchRatio = 1.0;
    double formantRatio = 1.0;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> fftOut;             // 2048 complex: destination of every transform
    std::vector<float> window;             // 2048
    std::vector<float> inputRing;          // 2048: the last input samples
    std::vector<float> outputRing;         // 4096: overlap-add ring
    std::vector<float> spectrum;           // 2048 complex
    std::vector<float> cepstrum;           // 2048 complex
    std::vector<float> magnitude;          // 1025
    std::vector<float> phase;              // 1025
    std::vector<float> previousPhase;      // 1025
    std::vector<float> trueBin;            // 1025: instantaneous frequency in bins
    std::vector<float> envelope;           // 1025
    std::vector<float> phaseAccumulator;   // 1025: synthesis phase, wrapped, carried between frames
    std::vector<float> synthesisMagnitude; // 1025
    std::vector<float> synthesisPhase;     // 1025: not wrapped
    std::vector<int> peaks;                // ascending; capacity reserved in prepare

    // Per-frame scratch of the shift, sized in prepare so that a frame allocates nothing.
    std::vector<float> newPhase;   // 1025
    std::vector<uint8_t> assigned; // 1025
    std::vector<float> lifter;     // 1025: cepstral weight per quefrency, fixed by the rate

    float overlapGain = 1.0f;
    int32_t inputIndex = 0;
    int32_t hopCounter = 0;
    int32_t outputIndex = 0;
};
