#pragma once

#include <cstdint>

/** The per-bin arithmetic of SmoothVoice, compiled for several x86 instruction sets and chosen at
    run time. Every array is read and written unaligned; `bins` and `complex` arrays hold
    interleaved (real, imaginary) pairs. The transcendental functions come from Highway's math
    library; non-finite inputs give non-finite results, as the standard functions do. Nothing here
    allocates or locks.
*/
struct SmoothKernels
{
    const char* name;

    /** magnitude = |bin|, phase = atan2 (im, re), trueBin = the bin's frequency in bins from the
        wrapped phase advance since previousPhase; previousPhase = phase. */
    void (*analyse) (const float* bins, float* magnitude, float* phase, float* previousPhase, float* trueBin,
                     int numBins) noexcept;

    /** complex[i] = (ln (magnitude[i] + 0.000001), 0). */
    void (*logMagnitude) (const float* magnitude, float* complex, int numBins) noexcept;

    /** envelope[i] = exp (real part of complex[i]). */
    void (*expReal) (const float* complex, float* envelope, int numBins) noexcept;

    /** q = newPhase where assigned, else the bin's own advance over one hop plus phaseAccumulator;
        synthesisPhase = q, phaseAccumulator = q wrapped into [-pi, pi). */
    void (*advancePhases) (const float* newPhase, const uint8_t* assigned, float* phaseAccumulator,
                           float* synthesisPhase, int numBins) noexcept;

    /** bins[k] = magnitude[k] x (cos phase[k], sin phase[k]). */
    void (*polarToComplex) (const float* magnitude, const float* phase, float* bins, int numBins) noexcept;

    /** The widest instruction set this CPU runs (the same for the whole process). */
    static const SmoothKernels& best() noexcept;

    /** Every compiled instruction set this CPU runs, best first, and their number. */
    static const SmoothKernels* const* supported (int& count) noexcept;
};
