#pragma once

#include "engine/VarnEngine.h"

#include <algorithm>
#include <memory>
#include <vector>

/** Runs a VarnEngine over whole signals in fixed chunks, as the processor does. */
struct EngineRig
{
    std::unique_ptr<VarnEngine> engine = std::make_unique<VarnEngine>();
    std::unique_ptr<DisplayBuffer> display = std::make_unique<DisplayBuffer>();

    explicit EngineRig (double sampleRate = 48000.0, int maxBlock = 512) { engine->prepare (sampleRate, 2, maxBlock); }

    EngineSettings& settings() { return engine->settings; }

    /** Processes left/right in place in chunks of `chunk` samples. */
    void run (std::vector<float>& left, std::vector<float>& right, int chunk = 512)
    {
        const int total = (int) left.size();
        for (int start = 0; start < total; start += chunk)
        {
            float* ch[2] = { left.data() + start, right.data() + start };
            engine->process (ch, 2, std::min (chunk, total - start), *display);
        }
    }

    /** Processes a mono signal in place. */
    void runMono (std::vector<float>& mono, int chunk = 512)
    {
        const int total = (int) mono.size();
        for (int start = 0; start < total; start += chunk)
        {
            float* ch[2] = { mono.data() + start, nullptr };
            engine->process (ch, 1, std::min (chunk, total - start), *display);
        }
    }

    /** Copies of a stereo input, processed. */
    std::pair<std::vector<float>, std::vector<float>> process (std::vector<float> left, std::vector<float> right,
                                                               int chunk = 512)
    {
        run (left, right, chunk);
        return { std::move (left), std::move (right) };
    }
};
