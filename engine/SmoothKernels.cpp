// Compiled once per instruction set by Highway's foreach_target, which includes this file again
// for each one. The dispatch below picks a set from the CPU's feature bits itself: Highway's own
// run-time detection lives in its shared library, which the plug-in must not depend on.
#include "engine/SmoothKernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/SmoothKernels.cpp"
// AVX-512, AVX2, SSE4 and the portable scalar code for any other x86-64 CPU.
#define HWY_DISABLED_TARGETS HWY_SSSE3
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include <hwy/contrib/math/math-inl.h>

#include <juce_core/juce_core.h>

#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace varn_smooth
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

constexpr float pi = juce::MathConstants<float>::pi;
constexpr float halfPi = juce::MathConstants<float>::halfPi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
static_assert (pi == 3.1415927f && halfPi == 1.5707964f && twoPi == 6.2831855f);
constexpr float inverseFrameSize = 0.00048828125f; // 1 / 2048, exact
constexpr float hopPhase = 1608.4955f;             // 2 pi x 256 as a float
constexpr float hopSize = 256.0f;
constexpr float frameSize = 2048.0f;

// x - floor ((x + pi) / 2 pi) x 2 pi: a phase mapped into [-pi, pi).
template <class D, class V>
HWY_INLINE V wrap (D d, V x)
{
    const auto turns = hn::Floor (hn::Div (hn::Add (x, hn::Set (d, pi)), hn::Set (d, twoPi)));
    return hn::Sub (x, hn::Mul (turns, hn::Set (d, twoPi)));
}

// (k x 2 pi x 256) x (1 / 2048), multiplied left to right: bin k's phase advance over one hop.
template <class D>
HWY_INLINE hn::Vec<D> binAdvance (D d, hn::Vec<D> k)
{
    return hn::Mul (hn::Mul (hn::Mul (k, hn::Set (d, twoPi)), hn::Set (d, hopSize)), hn::Set (d, inverseFrameSize));
}

// atan2 from Atan of the smaller over the larger magnitude and the quadrant, with the standard
// function's signed zeros (atan2 (+0, -0) = pi); NaN or infinite parts give NaN.
template <class D, class V>
HWY_INLINE V atan2 (D d, V y, V x)
{
    const hn::RebindToSigned<D> di;
    const auto ax = hn::Abs (x), ay = hn::Abs (y);
    const auto hi = hn::Max (ax, ay);
    const auto ratio = hn::IfThenZeroElse (hn::Eq (hi, hn::Zero (d)), hn::Div (hn::Min (ax, ay), hi));
    auto a = hn::Atan (d, ratio);
    a = hn::IfThenElse (hn::Gt (ay, ax), hn::Sub (hn::Set (d, halfPi), a), a);
    const auto xNegative = hn::RebindMask (d, hn::Lt (hn::BitCast (di, x), hn::Zero (di)));
    a = hn::IfThenElse (xNegative, hn::Sub (hn::Set (d, pi), a), a);
    a = hn::CopySign (a, y);
    const auto finite = hn::And (hn::IsFinite (x), hn::IsFinite (y));
    return hn::IfThenElse (finite, a, hn::NaN (d));
}

template <class D>
HWY_INLINE void analyseAt (D d, const float* HWY_RESTRICT bins, float* HWY_RESTRICT magnitude,
                           float* HWY_RESTRICT phase, float* HWY_RESTRICT previousPhase, float* HWY_RESTRICT trueBin,
                           size_t k)
{
    hn::Vec<D> re, im;
    hn::LoadInterleaved2 (d, bins + 2 * k, re, im);
    hn::StoreU (hn::Sqrt (hn::Add (hn::Mul (re, re), hn::Mul (im, im))), d, magnitude + k);

    const auto ph = atan2 (d, im, re);
    const auto bin = hn::Iota (d, (float) k);
    const auto advance = wrap (d, hn::Sub (hn::Sub (ph, hn::LoadU (d, previousPhase + k)), binAdvance (d, bin)));
    hn::StoreU (hn::Add (hn::Div (hn::Mul (advance, hn::Set (d, frameSize)), hn::Set (d, hopPhase)), bin), d,
                trueBin + k);
    hn::StoreU (ph, d, phase + k);
    hn::StoreU (ph, d, previousPhase + k);
}

template <class D>
HWY_INLINE void logAt (D d, const float* HWY_RESTRICT magnitude, float* HWY_RESTRICT complex, size_t k)
{
    const auto x = hn::Add (hn::LoadU (d, magnitude + k), hn::Set (d, 0.000001f));
    // Highway's Log covers positive finite numbers; +inf and NaN pass through as the standard log gives them.
    const auto y = hn::IfThenElse (hn::IsFinite (x), hn::Log (d, x), x);
    hn::StoreInterleaved2 (y, hn::Zero (d), d, complex + 2 * k);
}

template <class D>
HWY_INLINE void expAt (D d, const float* HWY_RESTRICT complex, float* HWY_RESTRICT envelope, size_t k)
{
    hn::Vec<D> re, im;
    hn::LoadInterleaved2 (d, complex + 2 * k, re, im);
    // Highway's Exp covers up to +104; beyond the float range the standard exp gives +inf, below it 0.
    auto y = hn::Exp (d, re);
    y = hn::IfThenElse (hn::Gt (re, hn::Set (d, 88.72284f)), hn::Inf (d), y);
    y = hn::IfThenZeroElse (hn::Lt (re, hn::Set (d, -103.0f)), y);
    y = hn::IfThenElse (hn::IsNaN (re), re, y);
    hn::StoreU (y, d, envelope + k);
}

template <class D>
HWY_INLINE void advanceAt (D d, const float* HWY_RESTRICT newPhase, const uint8_t* HWY_RESTRICT assigned,
                           float* HWY_RESTRICT phaseAccumulator, float* HWY_RESTRICT synthesisPhase, size_t k)
{
    const hn::Rebind<uint8_t, D> d8;
    const hn::Rebind<uint32_t, D> d32;
    const auto flags = hn::PromoteTo (d32, hn::LoadU (d8, assigned + k));
    const auto isAssigned = hn::RebindMask (d, hn::Ne (flags, hn::Zero (d32)));
    const auto own = hn::Add (binAdvance (d, hn::Iota (d, (float) k)), hn::LoadU (d, phaseAccumulator + k));
    const auto q = hn::IfThenElse (isAssigned, hn::LoadU (d, newPhase + k), own);
    hn::StoreU (q, d, synthesisPhase + k);
    hn::StoreU (wrap (d, q), d, phaseAccumulator + k);
}

template <class D>
HWY_INLINE void polarAt (D d, const float* HWY_RESTRICT magnitude, const float* HWY_RESTRICT phase,
                         float* HWY_RESTRICT bins, size_t k)
{
    const auto m = hn::LoadU (d, magnitude + k);
    const auto q = hn::LoadU (d, phase + k);
    // Highway's Sin and Cos cover |q| <= 39000 (synthesis phases stay below 4000); NaN beyond.
    const auto valid = hn::Lt (hn::Abs (q), hn::Set (d, 39000.0f));
    const auto nan = hn::NaN (d);
    const auto c = hn::IfThenElse (valid, hn::Cos (d, q), nan);
    const auto s = hn::IfThenElse (valid, hn::Sin (d, q), nan);
    hn::StoreInterleaved2 (hn::Mul (m, c), hn::Mul (m, s), d, bins + 2 * k);
}

// Whole vectors, then the remainder one lane at a time.
template <class Body>
HWY_INLINE void forEachBin (int numBins, const Body& body)
{
    const hn::ScalableTag<float> d;
    const hn::CappedTag<float, 1> d1;
    const size_t n = (size_t) numBins, lanes = hn::Lanes (d);
    size_t k = 0;

    for (; k + lanes <= n; k += lanes)
        body (d, k);

    for (; k < n; ++k)
        body (d1, k);
}

void analyse (const float* bins, float* magnitude, float* phase, float* previousPhase, float* trueBin,
              int numBins) noexcept
{
    forEachBin (numBins, [&] (auto d, size_t k) { analyseAt (d, bins, magnitude, phase, previousPhase, trueBin, k); });
}

void logMagnitude (const float* magnitude, float* complex, int numBins) noexcept
{
    forEachBin (numBins, [&] (auto d, size_t k) { logAt (d, magnitude, complex, k); });
}

void expReal (const float* complex, float* envelope, int numBins) noexcept
{
    forEachBin (numBins, [&] (auto d, size_t k) { expAt (d, complex, envelope, k); });
}

void advancePhases (const float* newPhase, const uint8_t* assigned, float* phaseAccumulator, float* synthesisPhase,
                    int numBins) noexcept
{
    forEachBin (numBins,
                [&] (auto d, size_t k) { advanceAt (d, newPhase, assigned, phaseAccumulator, synthesisPhase, k); });
}

void polarToComplex (const float* magnitude, const float* phase, float* bins, int numBins) noexcept
{
    forEachBin (numBins, [&] (auto d, size_t k) { polarAt (d, magnitude, phase, bins, k); });
}

const SmoothKernels kernels {
    hwy::TargetName (HWY_TARGET), &analyse, &logMagnitude, &expReal, &advancePhases, &polarToComplex
};
} // namespace HWY_NAMESPACE
} // namespace varn_smooth
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
    #include <cpuid.h>

namespace
{
// The feature bits each Highway target compiles for (its HWY_TARGET_STR); the CPU checks also
// ask whether the operating system saves the wide registers.
bool runsSse4() noexcept
{
    return __builtin_cpu_supports ("ssse3") && __builtin_cpu_supports ("sse4.1") && __builtin_cpu_supports ("sse4.2")
           && __builtin_cpu_supports ("pclmul") && __builtin_cpu_supports ("aes");
}

// clang 14 knows no "f16c" feature string; there the bit comes from CPUID leaf 1.
bool runsF16c() noexcept
{
    #if defined(__clang__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid (1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_F16C) != 0;
    #else
    return __builtin_cpu_supports ("f16c");
    #endif
}

bool runsAvx2() noexcept
{
    return runsSse4() && __builtin_cpu_supports ("avx") && __builtin_cpu_supports ("avx2")
           && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2") && __builtin_cpu_supports ("fma")
           && runsF16c();
}

bool runsAvx3() noexcept
{
    return runsAvx2() && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
           && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw");
}

    // Highway's portable fallback: EMU128, or SCALAR where Highway avoids EMU128 (GCC before 12.3,
    // so in our GCC build).
    #if (HWY_TARGETS & HWY_EMU128) != 0
const SmoothKernels& portableKernels = varn_smooth::N_EMU128::kernels;
    #else
const SmoothKernels& portableKernels = varn_smooth::N_SCALAR::kernels;
    #endif

struct Supported
{
    const SmoothKernels* list[4] {};
    int count = 0;

    Supported() noexcept
    {
        __builtin_cpu_init();
        if (runsAvx3())
            list[count++] = &varn_smooth::N_AVX3::kernels;
        if (runsAvx2())
            list[count++] = &varn_smooth::N_AVX2::kernels;
        if (runsSse4())
            list[count++] = &varn_smooth::N_SSE4::kernels;
        list[count++] = &portableKernels;
    }
};

const Supported& supportedKernels() noexcept
{
    static const Supported supported;
    return supported;
}
} // namespace

const SmoothKernels& SmoothKernels::best() noexcept
{
    return *supportedKernels().list[0];
}

const SmoothKernels* const* SmoothKernels::supported (int& count) noexcept
{
    const auto& s = supportedKernels();
    count = s.count;
    return s.list;
}
#endif
