#include "engine/SmoothVoice.h"

#include <algorithm>

void SmoothVoice::prepare (double)
{
    delayRing.assign ((size_t) latency, 0.0f);
    reset();
}

void SmoothVoice::reset() noexcept
{
    std::fill (delayRing.begin(), delayRing.end(), 0.0f);
    position = 0;
}

float SmoothVoice::processSample (float input) noexcept
{
    const auto out = delayRing[(size_t) position];
    delayRing[(size_t) position] = input;
    position = (position + 1) % latency;
    return out;
}
