#include "bench/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using bench::chunk;
using bench::sampleRate;
constexpr int secondsOfAudio = 2;

// One voice-like second of audio, followed by its first chunk again so that a chunk starting
// anywhere in the second reads on without wrapping. Made once per program run, never timed.
const std::vector<float>& voiceInput()
{
    static const std::vector<float> input = [] {
        std::vector<float> x ((size_t) sampleRate + chunk);
        for (size_t i = 0; i < (size_t) sampleRate; ++i)
        {
            double v = 0.0;
            for (int h = 1; h <= 10; ++h)
                v += std::sin (2.0 * 3.14159265358979 * 180.0 * h * (double) i / sampleRate) / h;
            x[i] = (float) (0.3 * v);
        }
        std::copy_n (x.begin(), chunk, x.begin() + (std::ptrdiff_t) sampleRate);
        return x;
    }();
    return input;
}

/** Processes `secondsOfAudio` of 48 kHz stereo per iteration; reports the real-time factor
    (seconds of CPU per second of audio) as "rtf". */
void runEngine (benchmark::State& state, int engineType, int mode, float width)
{
    auto engine = bench::makeEngine (engineType, mode, width);
    auto display = std::make_unique<DisplayBuffer>();

    const auto& input = voiceInput();
    std::vector<float> left (chunk), right (chunk);
    const int chunksPerIteration = (int) (secondsOfAudio * sampleRate) / chunk;
    size_t position = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < chunksPerIteration; ++c)
        {
            std::copy_n (input.begin() + (std::ptrdiff_t) position, chunk, left.begin());
            std::copy_n (input.begin() + (std::ptrdiff_t) position, chunk, right.begin());
            position = (position + chunk) % (size_t) sampleRate;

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
