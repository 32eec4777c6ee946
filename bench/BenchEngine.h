#pragma once

#include "engine/VarnEngine.h"

#include <memory>

namespace bench
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int chunk = 512;

/** An engine prepared for 48 kHz stereo in 512-sample chunks: +5 semitones, 20 % dry, the given
    engine, mode and width. */
inline std::unique_ptr<VarnEngine> makeEngine (int engineType, int mode, float width)
{
    auto engine = std::make_unique<VarnEngine>();
    engine->prepare (sampleRate, 2, chunk);
    engine->settings.engineType = engineType;
    engine->settings.mode = mode;
    engine->settings.width = width;
    engine->settings.pitchSemitones = 5.0f;
    engine->settings.dry = 0.2f;
    return engine;
}
} // namespace bench
