#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/** What the engine shows the editor: two 4096-sample rings, a write counter and two peaks.

    Written by the engine on the audio thread, read by the editor without a lock. Ring slots and
    the counter use relaxed stores, so a reader may see ring samples newer than the counter it read.
    The peaks are stored with sequentially consistent stores once per engine call.
*/
struct DisplayBuffer
{
    static constexpr int ringSize = 4096;
    static constexpr uint32_t ringMask = ringSize - 1;

    std::array<std::atomic<float>, ringSize> input;  // latency-aligned dry input, mono
    std::array<std::atomic<float>, ringSize> output; // final output, mono
    std::atomic<uint32_t> writeCount { 0 };          // samples written so far, wraps at 2^32
    std::atomic<float> inputPeak { 0.0f };           // undelayed mono input, decaying
    std::atomic<float> outputPeak { 0.0f };          // output, decaying

    DisplayBuffer() { clear(); }

    void clear() noexcept
    {
        for (auto& s : input)
            s.store (0.0f, std::memory_order_relaxed);
        for (auto& s : output)
            s.store (0.0f, std::memory_order_relaxed);
        writeCount.store (0, std::memory_order_relaxed);
        inputPeak.store (0.0f);
        outputPeak.store (0.0f);
    }
};

static_assert (sizeof (DisplayBuffer) == 8195 * 4, "the display feed is 8195 32-bit slots");
static_assert (std::atomic<float>::is_always_lock_free && std::atomic<uint32_t>::is_always_lock_free);
