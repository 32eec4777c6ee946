/*
 * Sums squared differences between a and b shifted by each lag, with plain, SSE2 and AVX code
 * behind the same pair of function pointers. A vector kernel covers the lags in falling block
 * widths: each block function starts at the first lag not yet done and returns where it stopped,
 * and plainSums finishes the rest. The kernels keep no state, so threads can share them. The
 * caller must supply length + count - 1 readable elements in b, and no vector load reaches beyond
 * these.
 */
#include "engine/SquaredDifferences.h"

// Built with -ffp-contract=off: a multiply and an add must never fuse into one rounding, or the
// sums would differ from the plain loop's. No kernel is compiled for a target with FMA either.

#if defined(__x86_64__) || defined(_M_X64)
    #include <immintrin.h>
    #define VARN_SQUARED_DIFFERENCES_X86 1
    // Lets single functions use AVX instructions while the rest of the file stays at the build's
    // base level, so these functions may run only after the check in fastest.
    #define VARN_TARGET_AVX __attribute__ ((target ("avx")))
#endif

namespace
{
// Starts at lag from, so it serves both as the whole plain kernel and as the tail of the vector
// kernels. With from equal to count it writes nothing; with a length of 0 each remaining sum is 0.
template <typename T>
void plainSums (const T* a, const T* b, int length, int from, int count, double* out) noexcept
{
    for (int i = from; i < count; ++i)
    {
        double sum = 0.0;

        for (int j = 0; j < length; ++j)
        {
            // The cast to T rounds the difference to the input type before it is widened, even
            // where the compiler computes with more precision. For floats, 1 - 1e-9 becomes
            // exactly 1 here, just as it does in a float vector lane.
            const auto delta = (double) (T) (a[j] - b[j + i]);
            sum += delta * delta;
        }

        out[i] = sum;
    }
}

void doublesPlain (const double* a, const double* b, int length, int count, double* out) noexcept
{
    plainSums (a, b, length, 0, count, out);
}

void floatsPlain (const float* a, const float* b, int length, int count, double* out) noexcept
{
    plainSums (a, b, length, 0, count, out);
}

#if VARN_SQUARED_DIFFERENCES_X86
//==============================================================================
// Each block keeps one accumulator lane per lag; j runs outermost, so every lane adds its terms in
// ascending j as the plain loop does. Returns the first lag not done.

template <int Registers>
int doublesSse2Blocks (const double* a, const double* b, int length, int from, int count, double* out) noexcept
{
    constexpr int lags = 2 * Registers;
    int i = from;

    // Only whole blocks are taken, so the last load ends at b[length + count - 2], the last
    // element the plain loop reads too.
    for (; i + lags <= count; i += lags)
    {
        __m128d sums[Registers];
        for (auto& s : sums)
            s = _mm_setzero_pd();

        const double* bi = b + i;

        for (int j = 0; j < length; ++j)
        {
            const __m128d aj = _mm_set1_pd (a[j]);

            for (int r = 0; r < Registers; ++r)
            {
                // Register r holds lags i + 2r and i + 2r + 1. The address moves on by one element
                // per j, so the load has to be an unaligned one.
                const __m128d delta = _mm_sub_pd (aj, _mm_loadu_pd (bi + j + 2 * r));
                sums[r] = _mm_add_pd (sums[r], _mm_mul_pd (delta, delta));
            }
        }

        for (int r = 0; r < Registers; ++r)
            _mm_storeu_pd (out + i + 2 * r, sums[r]);
    }

    return i;
}

template <int Groups>
int floatsSse2Blocks (const float* a, const float* b, int length, int from, int count, double* out) noexcept
{
    // Four float lags fill one register, but their sums are doubles and need two, hence 2 * Groups
    // accumulators.
    constexpr int lags = 4 * Groups;
    int i = from;

    for (; i + lags <= count; i += lags)
    {
        __m128d sums[2 * Groups];
        for (auto& s : sums)
            s = _mm_setzero_pd();

        const float* bi = b + i;

        for (int j = 0; j < length; ++j)
        {
            const __m128 aj = _mm_set1_ps (a[j]);

            for (int g = 0; g < Groups; ++g)
            {
                const __m128 delta = _mm_sub_ps (aj, _mm_loadu_ps (bi + j + 4 * g));
                const __m128d low = _mm_cvtps_pd (delta);
                // The conversion widens only the two lower floats, so the upper pair is moved down
                // first. Lags 4g and 4g + 1 go to the even sum, 4g + 2 and 4g + 3 to the odd one.
                const __m128d high = _mm_cvtps_pd (_mm_movehl_ps (delta, delta));
                sums[2 * g] = _mm_add_pd (sums[2 * g], _mm_mul_pd (low, low));
                sums[2 * g + 1] = _mm_add_pd (sums[2 * g + 1], _mm_mul_pd (high, high));
            }
        }

        for (int r = 0; r < 2 * Groups; ++r)
            _mm_storeu_pd (out + i + 2 * r, sums[r]);
    }

    return i;
}

void doublesSse2 (const double* a, const double* b, int length, int count, double* out) noexcept
{
    // Blocks of 16, 4 and 2 lags. With a count of 21, the first call does lags 0 to 15, the second
    // 16 to 19, the third finds no room for two more, and the plain loop does lag 20.
    int i = doublesSse2Blocks<8> (a, b, length, 0, count, out);
    i = doublesSse2Blocks<2> (a, b, length, i, count, out);
    i = doublesSse2Blocks<1> (a, b, length, i, count, out);
    plainSums (a, b, length, i, count, out);
}

void floatsSse2 (const float* a, const float* b, int length, int count, double* out) noexcept
{
    // Blocks of 16, 8 and 4 lags, which leave at most three for the plain loop.
    int i = floatsSse2Blocks<4> (a, b, length, 0, count, out);
    i = floatsSse2Blocks<2> (a, b, length, i, count, out);
    i = floatsSse2Blocks<1> (a, b, length, i, count, out);
    plainSums (a, b, length, i, count, out);
}

//==============================================================================
template <int Registers>
VARN_TARGET_AVX int doublesAvxBlocks (const double* a, const double* b, int length, int from, int count,
                                      double* out) noexcept
{
    constexpr int lags = 4 * Registers;
    int i = from;

    for (; i + lags <= count; i += lags)
    {
        // All sums of a block stay in local registers or on the stack until j has run through, so
        // out is written once per lag.
        __m256d sums[Registers];
        for (auto& s : sums)
            s = _mm256_setzero_pd();

        const double* bi = b + i;

        for (int j = 0; j < length; ++j)
        {
            const __m256d aj = _mm256_set1_pd (a[j]);

            for (int r = 0; r < Registers; ++r)
            {
                const __m256d delta = _mm256_sub_pd (aj, _mm256_loadu_pd (bi + j + 4 * r));
                sums[r] = _mm256_add_pd (sums[r], _mm256_mul_pd (delta, delta));
            }
        }

        for (int r = 0; r < Registers; ++r)
            _mm256_storeu_pd (out + i + 4 * r, sums[r]);
    }

    return i;
}

template <int Groups>
VARN_TARGET_AVX int floatsAvxBlocks (const float* a, const float* b, int length, int from, int count,
                                     double* out) noexcept
{
    constexpr int lags = 8 * Groups;
    int i = from;

    for (; i + lags <= count; i += lags)
    {
        __m256d sums[2 * Groups];
        for (auto& s : sums)
            s = _mm256_setzero_pd();

        const float* bi = b + i;

        for (int j = 0; j < length; ++j)
        {
            const __m256 aj = _mm256_set1_ps (a[j]);

            for (int g = 0; g < Groups; ++g)
            {
                const __m256 delta = _mm256_sub_ps (aj, _mm256_loadu_ps (bi + j + 8 * g));
                const __m256d low = _mm256_cvtps_pd (_mm256_castps256_ps128 (delta));
                // The upper 128-bit half holds lags 8g + 4 to 8g + 7 and must be extracted, while
                // the cast above takes the lower half as it is.
                const __m256d high = _mm256_cvtps_pd (_mm256_extractf128_ps (delta, 1));
                sums[2 * g] = _mm256_add_pd (sums[2 * g], _mm256_mul_pd (low, low));
                sums[2 * g + 1] = _mm256_add_pd (sums[2 * g + 1], _mm256_mul_pd (high, high));
            }
        }

        for (int r = 0; r < 2 * Groups; ++r)
            _mm256_storeu_pd (out + i + 4 * r, sums[r]);
    }

    return i;
}

VARN_TARGET_AVX void doublesAvx (const double* a, const double* b, int length, int count, double* out) noexcept
{
    // Blocks of 32, 16 and 4 lags. A count of 55 is split into 0 to 31, 32 to 47, 48 to 51, and 52
    // to 54 in the plain loop.
    int i = doublesAvxBlocks<8> (a, b, length, 0, count, out);
    i = doublesAvxBlocks<4> (a, b, length, i, count, out);
    i = doublesAvxBlocks<1> (a, b, length, i, count, out);
    plainSums (a, b, length, i, count, out);
}

VARN_TARGET_AVX void floatsAvx (const float* a, const float* b, int length, int count, double* out) noexcept
{
    // Blocks of 32, 16 and 8 lags, so up to seven are left over: a count of 55 leaves 48 to 54 to
    // the plain loop.
    int i = floatsAvxBlocks<4> (a, b, length, 0, count, out);
    i = floatsAvxBlocks<2> (a, b, length, i, count, out);
    i = floatsAvxBlocks<1> (a, b, length, i, count, out);
    plainSums (a, b, length, i, count, out);
}
#endif
} // namespace

SquaredDifferenceKernels SquaredDifferenceKernels::reference() noexcept
{
    return { doublesPlain, floatsPlain };
}

SquaredDifferenceKernels SquaredDifferenceKernels::baseline() noexcept
{
#if VARN_SQUARED_DIFFERENCES_X86
    return { doublesSse2, floatsSse2 };
#else
    return reference();
#endif
}

SquaredDifferenceKernels SquaredDifferenceKernels::fastest() noexcept
{
#if VARN_SQUARED_DIFFERENCES_X86
    // Checked once, so that voices preparing on two threads at once never race on the CPU model;
    // the check covers the operating system's support for the wide registers as well as the CPU's.
    static const bool hasAvx = [] {
        // Fills in the CPU data that the next call reads; needed in case this runs before the
        // program's static constructors.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();

    if (hasAvx)
        return { doublesAvx, floatsAvx };
#endif

    return baseline();
}
