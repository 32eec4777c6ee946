#pragma once

#include "engine/SmoothKernels.h"
#include "engine/SmoothTransforms.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

/** Phase-vocoder voice of the SMOOTH engine: shifts the pitch of a mono signal by pitchRatio and
    moves its formants by formantRatio, with a cepstral spectral envelope. Frames of 2048 samples
    every 256 samples, periodic Hann window for analysis and synthesis. The output is the input,
    shifted, delayed by exactly 2048 samples.

    Everything runs on the caller's thread; only prepare allocates, and only prepare and the
    destructor take a lock (FFTW's planner lock, shared by every voice of the process).
*/
class SmoothVoice
{
public:
    static constexpr int latency = 2048;
    static constexpr int fftOrder = 11;
    static constexpr int frameSize = 1 << fftOrder; // N
    static constexpr int hopSize = 256;             // H
    static constexpr int numBins = frameSize / 2 + 1;

    SmoothVoice() = default;

    /** Makes the transforms, the window and every array for the rate, then resets.
        Allocates and plans; never call from the audio thread. */
    void prepare (double sampleRate);

    /** Clears the signal history: the output is silent for the next 2048 samples. Allocates nothing. */
    void reset() noexcept;

    /** One input sample in, one output sample out; every 256th call runs a whole frame. */
    float processSample (float input) noexcept;

    double pitchTarget = 1.0;   // written by the engine each chunk, 0.25 to 4; taken over at the next frame
    double formantTarget = 1.0; // written by the engine each chunk, 0.5 to 2; taken over at the next frame

private:
    friend struct SmoothVoiceProbe; // tests read the envelope of a given magnitude spectrum, pick kernels

    void processFrame() noexcept;
    void computeEnvelope() noexcept;

    double sampleRate = 48000.0;
    double pitchRatio = 1.0;
    double formantRatio = 1.0;

    SmoothTransforms transforms;            // the analysis frame, the spectra and the cepstrum
    const SmoothKernels* kernels = nullptr; // the per-bin arithmetic for this CPU, set in prepare
    std::vector<float> window;              // 2048
    std::vector<float> inputRing;           // 2048: the last input samples
    std::vector<float> outputRing;          // 4096: overlap-add ring
    std::vector<float> magnitude;           // 1025
    std::vector<float> phase;               // 1025
    std::vector<float> previousPhase;       // 1025
    std::vector<float> trueBin;             // 1025: instantaneous frequency in bins
    std::vector<float> envelope;            // 1025
    std::vector<float> phaseAccumulator;    // 1025: synthesis phase, wrapped, carried between frames
    std::vector<float> synthesisMagnitude;  // 1025
    std::vector<float> synthesisPhase;      // 1025: not wrapped
    std::vector<int> peaks;                 // ascending; capacity reserved in prepare

    // Per-frame scratch of the shift, sized in prepare so that a frame allocates nothing.
    std::vector<float> newPhase;   // 1025
    std::vector<uint8_t> assigned; // 1025
    std::vector<float> lifter;     // 2048: cepstral weight per quefrency, fixed by the rate, times 1/2048

    float overlapGain = 1.0f;
    float outputScale = 1.0f / 2048.0f; // overlapGain / 2048: the inverse transform's scaling, exact
    int32_t inputIndex = 0;
    int32_t hopCounter = 0;
    int32_t outputIndex = 0;
};
