#include "engine/NaturalVoice.h"

#include <algorithm>
#include <cmath>

void NaturalVoice::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    maxPeriod = sampleRate / 85.0;
    latencySamples = (int32_t) std::ceil (2.0 * maxPeriod) + 4;
    delayRing.assign ((size_t) latencySamples, 0.0f);
    reset();
}

void NaturalVoice::reset() noexcept
{
    std::fill (delayRing.begin(), delayRing.end(), 0.0f);
    position = 0;
}

void NaturalVoice::process (const float* input, float* output, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto in = input[i];
        output[i] = delayRing[(size_t) position];
        delayRing[(size_t) position] = in;
        position = (position + 1) % latencySamples;
    }
}
