#pragma once

#include <cstdint>

/** Per-chunk settings of one NaturalVoice, rebuilt by the engine before every chunk. */
struct VoiceParams
{
    double retuneMs = 0.0;
    double holdWeight = 0.0;
    double inverseFormantRatio = 1.0; // 1 / formant ratio, within [0.5, 2]
    double semitones = 0.0;           // glided pitch offset, not clamped
    double trackerThreshold = 0.5;
    double wetMix = 1.0;
    uint16_t scaleMask = 0; // bit n = pitch class n (C = bit 0); 0 means no snapping
    int32_t snapMode = 0;
    double referencePitch = 440.0;
};
