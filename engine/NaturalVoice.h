#pragma once

#include "engine/VoiceParams.h"

#include <cstdint>
#include <vector>

/** Pitch-synchronous overlap-add voice of the NATURAL engine.
    This version passes its input through its own latency unshifted.
*/
class NaturalVoice
{
public:
    /** Derives every size and constant for the rate, then resets. Allocates. */
    void prepare (double sampleRate);

    /** Returns to silence with no pitch held. Allocates nothing. */
    void reset() noexcept;

    /** Consumes numSamples mono samples and writes numSamples, using params. */
    void process (const float* input, float* output, int numSamples) noexcept;

    VoiceParams params;

    double sampleRate = 48000.0;
    double maxPeriod = 0.0;     // longest period, sampleRate / 85
    int32_t latencySamples = 0; // ceil (2 * maxPeriod) + 4

private:
    std::vector<float> delayRing;
    int position = 0;
};
