/*
 * Owns the FFTW plans and buffers for two round trips: a real frame to its spectrum and back, and
 * a log spectrum to its cepstrum and back. Each plan is bound to its arrays when prepare makes it,
 * so a caller fills the source array, executes, and reads the destination in place. The two halves
 * of a trip share their middle array, which is where a caller edits the data between them. prepare
 * must succeed before a transform runs.
 */
#include "engine/SmoothTransforms.h"

#include <fftw3.h>

#include <cstdlib>
#include <mutex>
#include <new>

std::mutex& fftwPlannerLock() noexcept
{
    // Built on first use, so code running during static initialisation in another source file
    // still gets a constructed mutex.
    static std::mutex lock;
    return lock;
}

namespace
{
std::mutex& plannerLock()
{
    return fftwPlannerLock();
}

// ESTIMATE: its plans run about 0.3 us slower per transform than MEASURE's, but MEASURE takes
// about 0.35 s of planning on a fresh process and picks by timing, so two runs of the same audio
// could differ in rounding. ESTIMATE plans the same every time, in about 1 ms.
constexpr unsigned planFlags = FFTW_ESTIMATE;

fftwf_complex* asComplex (float* p) noexcept
{
    return reinterpret_cast<fftwf_complex*> (p);
}

float* allocate (size_t numFloats)
{
    auto* p = fftwf_alloc_real (numFloats);
    if (p == nullptr)
        throw std::bad_alloc();
    // fftwf_alloc_real leaves the memory uninitialised. Zeros written here survive planning,
    // because FFTW_ESTIMATE does not touch the arrays.
    for (size_t i = 0; i < numFloats; ++i)
        p[i] = 0.0f;
    return p;
}
} // namespace

SmoothTransforms::~SmoothTransforms()
{
    {
        // An object that was never prepared holds only null plans, so nothing is destroyed.
        const std::lock_guard<std::mutex> guard (plannerLock());
        for (auto* plan : { forwardPlan, inversePlan, cepstrumInversePlan, cepstrumForwardPlan })
            if (plan != nullptr)
                fftwf_destroy_plan (plan);
    }

    for (auto* p : { frame, bins, output, logSpectrum, cepstrum, smoothed })
        fftwf_free (p);
}

void SmoothTransforms::prepare()
{
    if (forwardPlan != nullptr)
        return;

    frame = allocate (size);
    bins = allocate (2 * numBins);
    output = allocate (size);
    logSpectrum = allocate (2 * numBins);
    cepstrum = allocate (size);
    smoothed = allocate (2 * numBins);

    const std::lock_guard<std::mutex> guard (plannerLock());
    forwardPlan = fftwf_plan_dft_r2c_1d (size, frame, asComplex (bins), planFlags);
    inversePlan = fftwf_plan_dft_c2r_1d (size, asComplex (bins), output, planFlags);
    cepstrumInversePlan = fftwf_plan_dft_c2r_1d (size, asComplex (logSpectrum), cepstrum, planFlags);
    cepstrumForwardPlan = fftwf_plan_dft_r2c_1d (size, cepstrum, asComplex (smoothed), planFlags);

    // FFTW reports a failed plan as null; throwing here lets the transforms execute without a
    // check.
    if (forwardPlan == nullptr || inversePlan == nullptr || cepstrumInversePlan == nullptr
        || cepstrumForwardPlan == nullptr)
        throw std::bad_alloc();
}

void SmoothTransforms::forward() const noexcept
{
    fftwf_execute (forwardPlan);
}

void SmoothTransforms::inverse() const noexcept
{
    fftwf_execute (inversePlan);
}

void SmoothTransforms::cepstrumInverse() const noexcept
{
    fftwf_execute (cepstrumInversePlan);
}

void SmoothTransforms::cepstrumForward() const noexcept
{
    fftwf_execute (cepstrumForwardPlan);
}

std::string SmoothTransforms::describePlans() const
{
    std::string text;
    const std::lock_guard<std::mutex> guard (plannerLock());

    for (auto* plan : { forwardPlan, inversePlan, cepstrumInversePlan, cepstrumForwardPlan })
    {
        if (plan == nullptr)
            continue;
        // FFTW returns a malloc'd string that the caller owns, hence free.
        char* s = fftwf_sprint_plan (plan);
        text += s;
        text += '\n';
        std::free (s);
    }
    return text;
}
