#include "bench/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

// A host's deadline is per block: the worst single 512-sample chunk over ten seconds of 48 kHz
// stereo, for each engine and mode, next to the mean.
namespace
{
using bench::chunk;
using bench::sampleRate;
constexpr int seconds = 10;

// A sung vowel: ten harmonics of 180 Hz with a 5 Hz vibrato.
std::vector<float> makeVoice (int numSamples)
{
    std::vector<float> x ((size_t) numSamples);
    const double twoPi = 6.283185307179586;
    double phase = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        phase += twoPi * 180.0 * (1.0 + 0.02 * std::sin (twoPi * 5.0 * (double) i / sampleRate)) / sampleRate;
        double v = 0.0;
        for (int h = 1; h <= 10; ++h)
            v += std::sin (h * phase) / h;
        x[i] = (float) (0.3 * v);
    }
    return x;
}

void worstChunk (benchmark::State& state, int engineType, int mode, float width)
{
    auto engine = bench::makeEngine (engineType, mode, width);
    auto display = std::make_unique<DisplayBuffer>();

    const int numChunks = (int) (seconds * sampleRate) / chunk;
    const int warmUpChunks = (int) sampleRate / chunk; // one second: voice B warmed up, caches filled
    const auto input = makeVoice ((warmUpChunks + numChunks) * chunk);
    std::vector<float> left (chunk), right (chunk);
    std::vector<double> micros ((size_t) numChunks);
    double p99 = 0.0, worst = 0.0, total = 0.0;

    for (auto _ : state)
    {
        for (int c = 0; c < warmUpChunks + numChunks; ++c)
        {
            std::copy_n (input.data() + (size_t) c * chunk, chunk, left.data());
            std::copy_n (input.data() + (size_t) c * chunk, chunk, right.data());
            float* ch[2] = { left.data(), right.data() };

            const auto start = std::chrono::steady_clock::now();
            engine->process (ch, 2, chunk, *display);
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize (left.data());

            if (c >= warmUpChunks)
                micros[(size_t) (c - warmUpChunks)] = std::chrono::duration<double, std::micro> (end - start).count();
        }

        auto sorted = micros;
        std::sort (sorted.begin(), sorted.end());
        p99 = std::max (p99, sorted[(size_t) std::ceil (0.99 * numChunks) - 1]);
        worst = std::max (worst, sorted.back());
        for (const double m : sorted)
            total += m;
    }

    // Percentile and maximum: the worst of the iterations' ten seconds. A 512-sample chunk lasts
    // 10667 us at 48 kHz.
    state.counters["mean_us"] = total / ((double) numChunks * (double) state.iterations());
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = worst;
}
} // namespace

BENCHMARK_CAPTURE (worstChunk, Natural_Shift, 0, 0, 0.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (worstChunk, Natural_Harmony, 0, 1, 0.5f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (worstChunk, Natural_Octaver, 0, 2, 0.5f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (worstChunk, Smooth_Shift, 1, 0, 0.0f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (worstChunk, Smooth_Harmony, 1, 1, 0.5f)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (worstChunk, Smooth_Octaver, 1, 2, 0.5f)->Unit (benchmark::kMillisecond)->Iterations (3);

namespace
{
// What a host's prepareToPlay costs the engine; first_ms is the benchmark's very first
// preparation, which plans the process's first transforms when this benchmark runs alone
// (--benchmark_filter=enginePrepare).
void enginePrepare (benchmark::State& state)
{
    auto engine = std::make_unique<VarnEngine>();
    static const double firstMs = [&] {
        const auto start = std::chrono::steady_clock::now();
        engine->prepare ((double) state.range (0), 2, chunk);
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }();
    state.counters["first_ms"] = firstMs;

    for (auto _ : state)
        engine->prepare ((double) state.range (0), 2, chunk);
}
} // namespace

BENCHMARK (enginePrepare)->Arg (44100)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond);
