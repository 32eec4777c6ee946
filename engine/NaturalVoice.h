#pragma once

#include "engine/Biquad.h"
#include "engine/SquaredDifferences.h"
#include "engine/VoiceParams.h"

#include <cstdint>
#include <vector>

/** One analysis mark: the centre of a pitch period in the input, with what the grains need. */
struct PitchMark
{
    double position = 0.0; // input sample index (whole for a voiced mark found by the energy search)
    double period = 0.0;   // the voice's period when placed while voiced, else the unvoiced spacing
    double ratio = 1.0;    // the pitch ratio when placed
    uint8_t voiced = 0;
};

/** The allowed note (bit n of mask = pitch class n, C = bit 0) nearest to a fractional note
    number; halfway goes down. -1 when the mask allows no pitch class. */
int nearestScaleNote (double note, uint16_t mask) noexcept;

/** Pitch-synchronous overlap-add voice of the NATURAL engine.

    A YIN tracker on a copy of the input decimated to about 12 kHz finds the period; marks are
    placed one period apart on the energy peaks of the high-passed input, and Hann grains copied
    from around them are laid on the output time line every period / ratio samples. The output
    leaves latencySamples behind the input.

    Everything runs on the audio thread inside VarnEngine::process, except prepare. The state is
    public so that tests can watch the tracker and the marks; only the voice writes it.
*/
class NaturalVoice
{
public:
    /** Derives every constant and size for the rate, then resets. The only place that allocates. */
    void prepare (double sampleRate);

    /** Silence, no pitch held. Keeps pendingLog, previousMarkVoiced and markCursor. Allocates nothing. */
    void reset() noexcept;

    /** Consumes count mono samples and writes count output samples, using params. */
    void process (const float* input, float* output, int count) noexcept;

    /** One tracker run on the newest decimated samples; ends with snapToScale unless too early. */
    void trackPitch() noexcept;

    /** Refines a full-rate period estimate on the high-passed ring; returns it unchanged when it cannot. */
    double refinePeriod (double estimate) noexcept;

    /** Appends the marks the newest input allows and purges old ones. */
    void placePitchMarks() noexcept;

    /** Catmull-Rom read of inputRing at a fractional sample index. */
    float readCubic (double position) const noexcept;

    /** Recomputes pitchRatio from params, the period and the scale snap. */
    void snapToScale() noexcept;

    VoiceParams params;

    // Constants set by prepare.
    double sampleRate = 48000.0;
    double decimatedRate = 12000.0;
    double maxPeriod = 0.0;       // sampleRate / 85
    double minPeriod = 0.0;       // sampleRate / 900
    double unvoicedSpacing = 0.0; // round (0.005 * sampleRate)
    int32_t latencySamples = 0;   // ceil (2 * maxPeriod) + 4
    int32_t ringSize = 1;         // full-rate rings, a power of two
    int64_t ringMask = 0;
    int32_t decimation = 1;
    int32_t minLag = 2; // lags in decimated samples
    int32_t maxLag = 2;
    int32_t lagWindow = 2;
    int32_t trackerHop = 1; // decimated samples between tracker runs

    // Full-rate rings, indexed by a sample count masked with ringMask.
    std::vector<float> inputRing, highPassRing, sumRing, weightRing;
    BiquadStage highPass1, highPass2, lowPass1, lowPass2;
    int64_t sampleCount = 0;

    static constexpr int decimatedRingSize = 4096;
    std::vector<float> decimatedRing;
    int64_t decimatedCount = 0;
    int32_t decimationPhase = 0;
    int32_t hopCounter = 0;

    // Scratch of one tracker run; every entry read is written first.
    std::vector<double> frame, difference, normalisedDifference;
    std::vector<float> refineSpan; // the high-passed samples one refinement compares

    // The difference sums of both searches; prepare picks the fastest the CPU runs.
    SquaredDifferenceKernels kernels = SquaredDifferenceKernels::baseline();

    // Tracker state. A log of 0 means "none": an accepted period is always above one sample.
    bool voiced = false;
    int32_t missCount = 0;
    double period = 0.0;
    double recentLog1 = 0.0, recentLog2 = 0.0;
    double pendingLog = 0.0;

    // Synthesis state.
    double pitchRatio = 1.0;
    int32_t previousNote = -1;
    std::vector<PitchMark> marks; // capacity set by prepare, enough for what the purge lets stay
    uint64_t markCursor = 0;
    double lastMarkPosition = 0.0;
    double synthesisTime = 0.0;
    bool previousMarkVoiced = false;

private:
    void analyse (float x) noexcept;

    // The steps of one tracker run.
    double loadTrackerFrame() noexcept; // returns the frame's rms
    void computeNormalisedDifference() noexcept;
    int findFirstDip (double threshold) const noexcept;
    int preferDipNearHeldPeriod (int global, double threshold) const noexcept;
    double interpolateLag (int lag) const noexcept;
    void acceptEstimate (double estimate) noexcept;
    void recordFailedRun() noexcept;

    void grainStep (double formantRatio) noexcept;
    void purgeMarks (double last) noexcept;
};
