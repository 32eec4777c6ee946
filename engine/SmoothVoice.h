#pragma once

#include <vector>

/** Phase-vocoder voice of the SMOOTH engine: output is the input, shifted, delayed by exactly
    2048 samples. This version passes the input through the 2048-sample delay unshifted.
*/
class SmoothVoice
{
public:
    static constexpr int latency = 2048;

    /** Sizes everything for the rate and resets. Allocates; never call from the audio thread. */
    void prepare (double sampleRate);

    /** Returns to silence. Allocates nothing. */
    void reset() noexcept;

    /** One input sample in, one output sample out. */
    float processSample (float input) noexcept;

    double pitchTarget = 1.0;   // pitch ratio, written by the engine each chunk
    double formantTarget = 1.0; // formant ratio, written by the engine each chunk

private:
    std::vector<float> delayRing;
    int position = 0;
};
