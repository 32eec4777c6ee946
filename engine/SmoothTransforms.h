#pragma once

#include <mutex>
#include <string>

struct fftwf_plan_s;

/** FFTW's planner and plan destruction share global state (execution does not), so every place in
    the process that makes or destroys a plan holds this lock: our own plans, and any juce::dsp::FFT,
    whose own planner lock covers only JUCE's plans. */
std::mutex& fftwPlannerLock() noexcept;

/** The real 2048-point transforms of SmoothVoice on FFTW plans of its own, made over arrays from
    FFTW's aligned allocator so that its SIMD kernels run. Complex arrays hold 1025 interleaved
    (real, imaginary) pairs: bins 0 to 1024 of a real signal. No transform is scaled.

    prepare plans under one lock shared by the whole process (FFTW's planner is not thread-safe);
    executing the plans takes no lock and allocates nothing.
*/
class SmoothTransforms
{
public:
    static constexpr int size = 2048;
    static constexpr int numBins = size / 2 + 1;

    SmoothTransforms() = default;
    ~SmoothTransforms();

    SmoothTransforms (const SmoothTransforms&) = delete;
    SmoothTransforms& operator= (const SmoothTransforms&) = delete;

    /** Allocates the arrays and makes the plans, once; later calls do nothing. Never call from the
        audio thread. */
    void prepare();

    /** frame -> bins (real to complex). */
    void forward() const noexcept;
    /** bins -> output (complex to real); overwrites bins. */
    void inverse() const noexcept;
    /** logSpectrum -> cepstrum (complex to real); overwrites logSpectrum. */
    void cepstrumInverse() const noexcept;
    /** cepstrum -> smoothed (real to complex). */
    void cepstrumForward() const noexcept;

    /** FFTW's description of each plan, the codelets it runs included. */
    std::string describePlans() const;

    float* frame = nullptr;       // 2048 real
    float* bins = nullptr;        // 1025 complex
    float* output = nullptr;      // 2048 real
    float* logSpectrum = nullptr; // 1025 complex
    float* cepstrum = nullptr;    // 2048 real
    float* smoothed = nullptr;    // 1025 complex

private:
    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;
    fftwf_plan_s* cepstrumInversePlan = nullptr;
    fftwf_plan_s* cepstrumForwardPlan = nullptr;
};
