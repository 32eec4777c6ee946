#include "engine/VarnEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int chunk = 512;
constexpr int secondsOfAudio = 2;

// One voice-like second of stereo audio, looped.
std::vector<float> makeInput()
{
    std::vector<float> x ((size_t) sampleRate);
    for (size_t i = 0; i < x.size(); ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= 10; ++h)
            v += std::sin (2.0 * 3.14159265358979 * 180.0 * h * (double) i / sampleRate) / h;
        x[i] = (float) (0.3 * v);
    }
    return x;
}

/** Processes `secondsOfAudio` of 48 kHz stereo per iteration; reports the real-time factor
    (seconds of CPU per second of audio) as "rtf". */
void runEngine (benchmark::State& state, int engineType, int mode, float width)
{
    auto engine = std::make_unique<VarnEngine>();
    auto display = std::make_unique<DisplayBuffer>();
    engine->prepare (sampleRate, 2, chunk);
    engine->settings.engineType = engineType;
    engine->settings.mode = mode;
    engine->settings.width = width;
    engine->settings.pitchSemitones = 5.0f;
    engine->settings.dry = 0.2f;

    const auto input = makeInput();
    std::vector<float> left (chunk), right (chunk);
    const int chunksPerIteration = (int) (secondsOfAudio * sampleRate) / chunk;
    size_t position = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < chunksPerIteration; ++c)
        {
            for (int k = 0; k < chunk; ++k)
                left[(size_t) k] = right[(size_t) k] = input[(position + (size_t) k) % input.size()];
            position = (position + chunk) % input.size();

            float* ch[2] = { left.data(), right.data() };
            engine->process (ch, 2, chunk, *display);
        }
        benchmark::DoNotOptimize (left.data());
    }

    state.counters["rtf"] = benchmark::Counter ((double) state.iterations() * secondsOfAudio,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (runEngine, Natural_Shift_OneVoice, 0, 0, 0.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, Natural_Harmony_TwoVoices, 0, 1, 0.5f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, Natural_Octaver_TwoVoices, 0, 2, 0.5f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, Smooth_Shift_OneVoice, 1, 0, 0.0f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, Smooth_Harmony_TwoVoices, 1, 1, 0.5f)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (runEngine, Smooth_Octaver_TwoVoices, 1, 2, 0.5f)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
