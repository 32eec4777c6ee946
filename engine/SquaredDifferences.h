#pragma once

/** The sums of the period searches: out[i] = the sum over j = 0 .. length - 1 of (a[j] - b[j + i])^2
    for i = 0 .. count - 1. The difference is formed in the input type, then squared and summed in
    double in ascending j, exactly as the plain loop does; the vector kernels only run several lags
    at once in separate lanes, so every kernel gives the same bits. No kernel allocates. */
struct SquaredDifferenceKernels
{
    using Doubles = void (*) (const double* a, const double* b, int length, int count, double* out) noexcept;
    using Floats = void (*) (const float* a, const float* b, int length, int count, double* out) noexcept;

    Doubles doubles;
    Floats floats;

    /** The plain loops. */
    static SquaredDifferenceKernels reference() noexcept;

    /** SSE2, which every x86-64 CPU has (elsewhere the plain loops). */
    static SquaredDifferenceKernels baseline() noexcept;

    /** AVX when the CPU and the operating system support it, else the baseline. Reads the CPU's
        features: call it while preparing, not on the audio thread. */
    static SquaredDifferenceKernels fastest() noexcept;
};
