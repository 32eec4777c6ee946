#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace audio
{
/** Where a tone arrives in `y`: the centre of the first 64-sample window whose RMS reaches half
    of `settledRms`. A frame-based voice spreads the start of a tone over its frame, both ways,
    while its half-level point lands where the latency puts it; stale audio rises early. */
inline double halfLevelOnset (const std::vector<float>& y, double settledRms)
{
    constexpr std::size_t window = 64;
    const auto windowRms = [&y] (std::size_t from) {
        double sum = 0.0;
        for (std::size_t k = from; k < from + window; ++k)
            sum += (double) y[k] * y[k];
        return std::sqrt (sum / (double) window);
    };

    std::size_t rise = 0;
    while (rise + window < y.size() && windowRms (rise) < 0.5 * settledRms)
        ++rise;
    return (double) rise + (double) (window / 2);
}
} // namespace audio
